/*
 * Serves the "/kovra" HTTP paths and drives a payment terminal through a library whose entry
 * points are looked up by name when the service is built. Each transaction route calls
 * runTransaction with a type number and the JSON members it needs. runTransaction parses the body,
 * checks the entry points, sets the link from m_config through initTrans, hands the members to the
 * setters, and then lets JournaledCall decide whether startTrans runs or a recorded answer is
 * given. Every library call holds m_mutex. Settings posted by reloadConfig are applied at the next
 * locked call, or at once when the service is idle.
 */
#include "misserviceforkovra.h"

#include "answerobject.h"
#include "crossoriginheaders.h"
#include "httpmethodflag.h"
#include "httprequest.h"
#include "httpresponse.h"
#include "journaledcall.h"
#include "librarypath.h"
#include "misrequesttimestamp.h"
#include "programlog.h"
#include "transactionjournal.h"

#include <QByteArrayList>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLibrary>
#include <QMutexLocker>
#include <QRegExp>

#include <algorithm>
#include <mutex>

namespace
{

// The failure message for a required member that the body lacks, with the field's name filled in.
QString missingFieldMessage(const QString& field)
{
    return QStringLiteral("缺少%1字段").arg(field);
}

// The parse error of text as a JSON document, or an empty text when it parsed.
QString jsonErrorOf(const QByteArray& text, QJsonDocument& document)
{
    QJsonParseError error;
    document = QJsonDocument::fromJson(text, &error);
    // A failed parse yields a null document or an error code; in either case the error text is
    // returned, so callers only test whether the result is empty.
    if (document.isNull() || error.error != QJsonParseError::NoError)
        return error.errorString();
    return QString();
}

// An unresolved name leaves the member null and is added to missing for the log, so loading goes
// on and each route checks its own entry points later.
template <typename Function>
void resolveInto(QLibrary& library, const char* name, Function& entry, QByteArrayList& missing)
{
    entry = reinterpret_cast<Function>(library.resolve(name));
    if (!entry)
        missing << name;
}

} // namespace

// One service for the process, built on the first call with the default INI file and the shared
// journal, and never deleted.
MisServiceForKovra* MisServiceForKovra::instance()
{
    static MisServiceForKovra* const service
        = new MisServiceForKovra(QStringLiteral("./CommunicationConfig.ini"), TransactionJournal::instance());
    return service;
}

// m_configPath takes the resolved path that m_config's load stored, so reloadConfig reads the same
// file.
MisServiceForKovra::MisServiceForKovra(const QString& configFile, TransactionJournal* journal)
    : m_journal(journal)
    , m_config(configFile)
    , m_configPath(m_config.m_filePath)
{
    // The library is loaded only here; nothing shown calls loadLibrary again, so a DllName changed
    // later does not take effect in this service.
    loadLibrary();
}

bool MisServiceForKovra::handle(HttpRequest* request, HttpResponse* response)
{
    // The cross-origin headers are set before routing, so they go out with the answer of every
    // route, preflight included.
    logMisRequestTimestamp();
    setCrossOriginHeaders(request, response, CrossOriginStyle::Open);
    return DefaultHttpServer::handle(request, response);
}

const QList<RouteEntry>& MisServiceForKovra::routes()
{
    using Self = MisServiceForKovra;
    // Puts "/kovra" in front of each path, so "/pay/" becomes "/kovra/pay/", and casts the member
    // to the base handler type.
    const auto entry = [](const char* path, int methods, bool (Self::*handler)(HttpRequest*, HttpResponse*)) {
        return RouteEntry { QStringLiteral("/kovra") + QString::fromLatin1(path), methods,
            static_cast<RouteEntry::Handler>(handler) };
    };
    const int getOrPost = HTTP_GET | HTTP_POST;
    // The table is built once, on the first call; the last entry takes OPTIONS requests for the
    // pattern "/kovra/.*".
    static const QList<RouteEntry> table {
        entry("/handshake/", getOrPost, &Self::trans_handshake),
        entry("/pay/", getOrPost, &Self::trans_pay),
        entry("/cardpay/", getOrPost, &Self::trans_card_pay),
        entry("/cardrevoke/", getOrPost, &Self::trans_card_revoke),
        entry("/qrpay/", getOrPost, &Self::trans_qr_pay),
        entry("/qrrevoke/", getOrPost, &Self::trans_qr_revoke),
        entry("/qrquery/", getOrPost, &Self::trans_qr_query),
        entry("/confirm/", getOrPost, &Self::trans_confirm),
        entry("/reprint/", getOrPost, &Self::trans_reprint),
        entry("/sign/", getOrPost, &Self::trans_sign),
        entry("/settle/", getOrPost, &Self::trans_settle),
        entry("/printcount/", getOrPost, &Self::trans_print_count),
        entry("/balance/", getOrPost, &Self::trans_balance),
        entry("/.*", HTTP_OPTIONS, &Self::preflight),
    };
    return table;
}

bool MisServiceForKovra::preflight(HttpRequest*, HttpResponse* response)
{
    response->setStatus(200, QString());
    response->setJson(QStringLiteral("ok"));
    return false;
}

bool MisServiceForKovra::trans_handshake(HttpRequest*, HttpResponse* response)
{
    // The lock covers the whole handshake, and pending settings are applied first, so the test
    // uses the newest saved settings.
    QMutexLocker lock(&m_mutex);
    applyPending();
    AnswerObject answer(QStringLiteral("00"), QStringLiteral("succeed"));
    try {
        // Answers "04" when doHandShake or an entry point that the configured link needs has not
        // been resolved.
        if (!doHandShake || !communicationResolved()) {
            answer.setFailure(QStringLiteral("04"), QStringLiteral("不支持连接测试"));
            answer.writeTo(response, true);
            return false;
        }
        initTrans();
        // initTrans sets the link from m_config first; any non-zero return counts as failure.
        if (doHandShake() != 0)
            answer.setFailure(QStringLiteral("04"), QStringLiteral("failed"));
        answer.writeTo(response, false);
    } catch (...) {
        answer.setFailure(QStringLiteral("03"), QStringLiteral("内部处理异常"));
        answer.writeTo(response, true);
    }
    return false;
}

bool MisServiceForKovra::trans_pay(HttpRequest* request, HttpResponse* response)
{
    // The routes differ only in the number passed to setTransType and in their member names: pay
    // (1) requires amount and misTraceNo, and passes billInfo as empty text when the body lacks
    // it.
    return runTransaction(1, request, response, { "amount", "misTraceNo" }, { "billInfo" });
}

bool MisServiceForKovra::trans_card_pay(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(
        1, request, response, { "amount", "misTraceNo" }, { "cardNo", "expDate", "billInfo" });
}

bool MisServiceForKovra::trans_card_revoke(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(2, request, response, { "misTraceNo", "referenceNum" },
        { "amount", "orgTranDate", "orgTermNo", "billInfo", "cardNo", "expDate" });
}

bool MisServiceForKovra::trans_qr_pay(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(3, request, response, { "misTraceNo", "preInputItem" }, { "tranDate", "billInfo" });
}

bool MisServiceForKovra::trans_qr_revoke(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(
        4, request, response, { "misTraceNo", "preInputItem" }, { "orgTranDate", "billInfo" });
}

bool MisServiceForKovra::trans_qr_query(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(8, request, response, { "misTraceNo" }, { "preInputItem", "tranDate", "billInfo" });
}

bool MisServiceForKovra::trans_sign(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(5, request, response, { "misTraceNo" }, {});
}

bool MisServiceForKovra::trans_settle(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(6, request, response, { "misTraceNo" }, {});
}

bool MisServiceForKovra::trans_balance(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(7, request, response, { "misTraceNo" }, {});
}

bool MisServiceForKovra::trans_reprint(HttpRequest* request, HttpResponse* response)
{
    return runTransaction(9, request, response, { "misTraceNo" }, { "referenceNum" });
}

bool MisServiceForKovra::trans_print_count(HttpRequest* request, HttpResponse* response)
{
    // Print count requires no member; misTraceNo is passed only as optional here.
    return runTransaction(10, request, response, {}, { "misTraceNo" });
}

bool MisServiceForKovra::trans_confirm(HttpRequest* request, HttpResponse* response)
{
    // Confirm passes no member, so only type 11 and the link settings reach the library.
    return runTransaction(11, request, response, {}, {});
}

bool MisServiceForKovra::runTransaction(int type, HttpRequest* request, HttpResponse* response,
    const QStringList& required, const QStringList& optional)
{
    // The lock covers everything from parsing to finish, so another request cannot change the
    // library's state between the setters and startTrans.
    QMutexLocker lock(&m_mutex);
    applyPending();
    AnswerObject answer;
    try {
        // The body goes to the parser as UTF-8, so every member reaches the
        // library with its characters intact.
        QJsonDocument document;
        const QString parseError = jsonErrorOf(request->body().toUtf8(), document);
        if (!parseError.isEmpty()) {
            qCDebug(programLog).noquote() << parseError;
            answer.setFailure(QStringLiteral("01"), parseError);
            answer.writeTo(response, true);
            return false;
        }
        // Checked before any library call: the core entry points, and the setter of every named
        // field that has one in setterOf's table.
        if (!transactionResolved(required + optional)) {
            answer.setFailure(QStringLiteral("02"), QStringLiteral("动态库未加载"));
            answer.writeTo(response, true);
            return false;
        }
        // For a body that is an array, object() is empty, so every required field then fails as
        // missing.
        const QJsonObject object = document.object();
        // initTrans starts with initTransaction and sets the link; the type and the fields follow
        // for this call.
        initTrans();
        setTransType(type);
        // A missing required member stops with "01" before the journal is consulted, so no such
        // request is recorded.
        if (!setFields(object, answer, required, true)) {
            answer.writeTo(response, true);
            return false;
        }
        // With required false, setFields always returns true, so its result is not checked.
        setFields(object, answer, optional, false);
        // The order passed to the journal is misTraceNo as text; it is empty when the member is
        // absent or is not a string.
        JournaledCall call(
            m_journal, request, response, object.value(QStringLiteral("misTraceNo")).toString());
        // A replayed or refused request already has its answer written by JournaledCall, and the
        // library must not be called.
        if (call.isAnswered())
            return false;
        startTrans();
        const int code = getTransResultCode();
        const QString text = transResultText();
        qCDebug(programLog).noquote() << "retCode:" << code << " message:" << text;
        // On success rspData holds the library's text; on failure the message joins code and text,
        // so code 5 with text "busy" gives "02" and "5-busy".
        if (code == 0) {
            answer.insert(QStringLiteral("rspData"), text);
            addQrcodeOrder(answer);
        } else {
            answer.setFailure(QStringLiteral("02"), QStringLiteral("%1-%2").arg(QString::number(code), text));
        }
        answer.writeTo(response, false);
        // finish runs after the answer is written, because it stores the response body as the
        // recorded answer.
        call.finish(code);
    } catch (...) {
        qCDebug(programLog) << "trans_card_revoke 解析请求参数异常.";
        answer.setFailure(QStringLiteral("01"), QStringLiteral("解析请求参数异常"));
        answer.writeTo(response, true);
    }
    return false;
}

bool MisServiceForKovra::setFields(
    const QJsonObject& object, AnswerObject& answer, const QStringList& fields, bool required)
{
    // A field missing from setterOf's table is passed over silently, even when it is listed as
    // required.
    for (const QString& field : fields) {
        const TextSetter setter = setterOf(field);
        if (!setter)
            continue;
        const auto member = object.constFind(field);
        // The fields before the missing one have already been passed to the library when this
        // failure is returned.
        if (member == object.constEnd() && required) {
            answer.setFailure(QStringLiteral("01"), missingFieldMessage(field));
            return false;
        }
        // Absent members and members that are not strings go as empty text.
        const QByteArray value
            = member == object.constEnd() ? QByteArray() : member.value().toString().toUtf8();
        (this->*setter)(value.constData());
    }
    return true;
}

void MisServiceForKovra::addQrcodeOrder(AnswerObject& answer)
{
    // Looks for the order label followed by a number in the library's text; when that text is a
    // JSON object, the number is added as "qrcodeOrder".
    const QString rspData = answer.text(QStringLiteral("rspData"));
    if (rspData.isEmpty())
        return;
    // [\D]* skips non-digits after the label, so a label followed by "No.12345" captures "12345".
    QRegExp label(QStringLiteral("二维码订单号：[\\D]*(\\d+)"));
    if (label.indexIn(rspData) < 0)
        return;
    QJsonDocument document;
    const QString parseError = jsonErrorOf(rspData.toUtf8(), document);
    if (!parseError.isEmpty()) {
        qCDebug(programLog).noquote() << parseError;
        return;
    }
    // Only an object can take the order number; anything else is kept as it came.
    if (!document.isObject())
        return;
    QJsonObject result = document.object();
    result.insert(QStringLiteral("qrcodeOrder"), label.cap(1));
    // The object is written again in compact form, and QJsonObject keeps its members sorted by
    // key, so member order and spacing can differ from the library's text.
    answer.insert(
        QStringLiteral("rspData"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
}

void MisServiceForKovra::initTrans()
{
    initTransaction();
    qCDebug(programLog).noquote() << "initTrans:" + m_config.toString();
    // setCommuMode gets the INI value as written; for Bluetooth, or a value that names no link, no
    // link parameters are passed.
    setCommuMode(m_config.m_commuMode);
    const std::optional<CommunicationMode> mode = m_config.communicationMode();
    if (mode == CommunicationMode::Serial)
        setRS232Parameter(m_config.m_comPort, m_config.m_comBaud);
    else if (mode == CommunicationMode::Tcp)
        setEhernetParameter(m_config.m_hostIP.toUtf8().constData(), m_config.m_hostPort);
    setTimeout(m_config.m_timout);
}

bool MisServiceForKovra::reloadConfig()
{
    // The stored path is read as it is; when the file is missing the current settings stay, and
    // false is returned.
    const MisDllConfig saved = MisDllConfig::fromPath(m_configPath);
    if (!saved.m_loaded)
        return false;
    // Posted before the lock is tried, so a transaction that is running applies these settings at
    // the start of the next call.
    m_pendingConfig.post(saved);
    // A transaction holding the lock leaves the settings to the next one.
    const std::unique_lock<QRecursiveMutex> lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock())
        applyPending();
    return true;
}

bool MisServiceForKovra::runIfIdle(const std::function<void()>& job)
{
    // Runs job only when no other thread holds the lock, and never blocks; false means the job did
    // not run.
    const std::unique_lock<QRecursiveMutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    job();
    return true;
}

void MisServiceForKovra::applyPending()
{
    // Every shown caller holds m_mutex here, so m_config does not change during a library call.
    m_pendingConfig.takeInto(m_config);
}

bool MisServiceForKovra::loadLibrary()
{
    // Only the v1 library named by DllName is loaded here; m_dllFile2 is not used.
    const QString path = resolveLibraryPath(m_config.m_dllFile);
    QLibrary library(path);
    if (!library.load()) {
        qCDebug(programLog).noquote() << "loadLibrary " + path + " failed.";
        return false;
    }
    QByteArrayList missing;
    resolveInto(library, "initTransaction", initTransaction, missing);
    resolveInto(library, "startTrans", startTrans, missing);
    resolveInto(library, "setCommuMode", setCommuMode, missing);
    resolveInto(library, "setRS232Parameter", setRS232Parameter, missing);
    resolveInto(library, "setEhernetParameter", setEhernetParameter, missing);
    resolveInto(library, "setTimeout", setTimeout, missing);
    resolveInto(library, "setTransType", setTransType, missing);
    resolveInto(library, "setTransAmount", setTransAmount, missing);
    resolveInto(library, "setReferenceNum", setReferenceNum, missing);
    resolveInto(library, "setCardNo", setCardNo, missing);
    resolveInto(library, "setExpDate", setExpDate, missing);
    resolveInto(library, "setTranDate", setTranDate, missing);
    resolveInto(library, "setOrgTranDate", setOrgTranDate, missing);
    resolveInto(library, "setMisTraceNo", setMisTraceNo, missing);
    resolveInto(library, "setPreInputItem", setPreInputItem, missing);
    resolveInto(library, "setFixInputItem", setFixInputItem, missing);
    resolveInto(library, "setOrgTermNo", setOrgTermNo, missing);
    resolveInto(library, "getTransResultCode", getTransResultCode, missing);
    resolveInto(library, "getTransResultString", getTransResultString, missing);
    resolveInto(library, "GetTransResultString", GetTransResultString, missing);
    resolveInto(library, "setBillInfo", setBillInfo, missing);
    resolveInto(library, "doHandShake", doHandShake, missing);
    // Sorted, so the log lists the missing names in alphabetical order.
    std::sort(missing.begin(), missing.end());
    for (const QByteArray& name : qAsConst(missing))
        qCDebug(programLog).noquote() << "loadLibrary not fount " + QString::fromLatin1(name);
    // The library stays loaded when `library` goes out of scope.
    return true;
}

MisServiceForKovra::TextSetter MisServiceForKovra::setterOf(const QString& field)
{
    // Built once; a name not in the table gets a null setter, which setFields skips and
    // transactionResolved counts as resolved.
    static const QHash<QString, TextSetter> setters {
        { QStringLiteral("amount"), &MisServiceForKovra::setTransAmount },
        { QStringLiteral("misTraceNo"), &MisServiceForKovra::setMisTraceNo },
        { QStringLiteral("cardNo"), &MisServiceForKovra::setCardNo },
        { QStringLiteral("expDate"), &MisServiceForKovra::setExpDate },
        { QStringLiteral("referenceNum"), &MisServiceForKovra::setReferenceNum },
        { QStringLiteral("orgTermNo"), &MisServiceForKovra::setOrgTermNo },
        { QStringLiteral("orgTranDate"), &MisServiceForKovra::setOrgTranDate },
        { QStringLiteral("billInfo"), &MisServiceForKovra::setBillInfo },
        { QStringLiteral("preInputItem"), &MisServiceForKovra::setPreInputItem },
        { QStringLiteral("tranDate"), &MisServiceForKovra::setTranDate },
    };
    return setters.value(field, nullptr);
}

bool MisServiceForKovra::communicationResolved() const
{
    if (!initTransaction || !setCommuMode || !setTimeout)
        return false;
    const std::optional<CommunicationMode> mode = m_config.communicationMode();
    if (mode == CommunicationMode::Serial)
        return setRS232Parameter != nullptr;
    if (mode == CommunicationMode::Tcp)
        return setEhernetParameter != nullptr;
    return true;
}

bool MisServiceForKovra::transactionResolved(const QStringList& fields) const
{
    // Only GetTransResultString is required among the result-text entry points, since
    // transResultText calls only that one.
    if (!communicationResolved() || !setTransType || !startTrans || !getTransResultCode
        || !GetTransResultString)
        return false;
    return std::all_of(fields.cbegin(), fields.cend(), [this](const QString& field) {
        const TextSetter setter = setterOf(field);
        // A field without a setter passes; a field whose setter member was not resolved fails the
        // check.
        return !setter || this->*setter;
    });
}

QString MisServiceForKovra::transResultText() const
{
    // The buffer starts zeroed, so a library that writes nothing yields empty text.
    char buffer[kovraMisResultBufferSize] = {};
    GetTransResultString(buffer);
    // Read up to the first NUL, and never past the buffer.
    return QString::fromUtf8(buffer, static_cast<int>(qstrnlen(buffer, sizeof buffer)));
}
