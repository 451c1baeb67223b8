/*
 * Requests reach do_trans through routes(): handle() sets the cross-origin headers and dispatches,
 * most handlers forward at once, and do_trans journals the call, takes the library lock and
 * answers from doTransaction's code and text. The constructor loads the library and then asks for
 * the link set-up, which runs right away because nothing holds the lock yet. Later settings take
 * another path: reloadConfig posts them to m_pendingConfig and initTrans raises m_setUpPending,
 * and whoever holds the lock next applies both through applyPending before touching the library. A
 * transaction, runIfIdle or the try-lock in applyPendingIfIdle is therefore the only place
 * settings reach m_config.
 */
#include "misserviceforkovrav2.h"

#include "answerobject.h"
#include "crossoriginheaders.h"
#include "httpmethodflag.h"
#include "httprequest.h"
#include "httpresponse.h"
#include "journaledcall.h"
#include "librarypath.h"
#include "librarysettingsfile.h"
#include "misrequesttimestamp.h"
#include "programlog.h"
#include "transactionjournal.h"
#include "utf8text.h"
#include "zelkamisdll.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLibrary>
#include <QMutexLocker>

#include <mutex>
#include <optional>
#include <type_traits>

namespace
{

// Answered when the library or its doTransaction could not be loaded.
constexpr int kLibraryNotLoaded = -999;

QString communicationConfigIn(const FileLocations& locations)
{
    // The same path is read again by reloadConfig, so both readings of the settings use one file.
    return locations.settingsFile(QStringLiteral("CommunicationConfig.ini"));
}

QByteArray requestBytes(HttpRequest* request)
{
    // Both the JSON parsing and doTransaction start from these bytes, so the library gets exactly
    // the text the order number and CMD were read from.
    return request->body().toUtf8();
}

// The order number under which the journal finds the transaction.
QString orderNumberOf(HttpRequest* request)
{
    // A numeric order number is accepted too: 12345 goes through the variant as a double and comes
    // out as the text "12345"; a missing member, an object or a boolean gives a null string.
    const QJsonValue order
        = MisServiceForKovraV2::requestObject(request).value(QStringLiteral("EXT_ORDER_NO"));
    return order.isString() || order.isDouble() ? order.toVariant().toString() : QString();
}

RouteEntry route(
    const char* path, int methods, bool (MisServiceForKovraV2::*handler)(HttpRequest*, HttpResponse*))
{
    // For example "/cardpay/" becomes "/kovra/v2/cardpay/"; the cast lets a member of this class
    // sit in the table's common handler type.
    return { QStringLiteral("/kovra/v2") + QLatin1String(path), methods,
        static_cast<RouteEntry::Handler>(handler) };
}

} // namespace

MisServiceForKovraV2* MisServiceForKovraV2::instance()
{
    // The object is built on the first call only, which the language makes safe across threads; it
    // is never deleted, so the library it loaded stays in use until the process ends.
    static MisServiceForKovraV2* const service
        = new MisServiceForKovraV2(FileLocations::current(), TransactionJournal::instance());
    return service;
}

MisServiceForKovraV2::MisServiceForKovraV2(const QString& programDir, TransactionJournal* journal)
    : MisServiceForKovraV2(FileLocations::besideProgram(programDir), journal)
{
}

MisServiceForKovraV2::MisServiceForKovraV2(const FileLocations& locations, TransactionJournal* journal)
    : m_locations(locations)
    , m_journal(journal)
    , m_configPath(communicationConfigIn(locations))
    , m_config(MisDllConfig::fromPath(m_configPath))
{
    // loadLibrary must come first: the set-up that initTrans asks for calls the entry points it
    // resolves and uses the directory it records.
    loadLibrary();
    initTrans();
}

MisServiceForKovraV2::~MisServiceForKovraV2() = default;

bool MisServiceForKovraV2::handle(HttpRequest* request, HttpResponse* response)
{
    logMisRequestTimestamp();
    setCrossOriginHeaders(request, response, CrossOriginStyle::EchoRequest);
    return DefaultHttpServer::handle(request, response);
}

const QList<RouteEntry>& MisServiceForKovraV2::routes()
{
    // Built once on the first call and shared afterwards. Every transaction path accepts GET and
    // POST, and OPTIONS requests go to preflight; "/dotrans/" reaches do_trans directly, while the
    // other paths reach it through their own handlers.
    static const QList<RouteEntry> table {
        route("/dotrans/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::do_trans),
        route("/cardpay/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_card_pay),
        route("/cardrevoke/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_card_revoke),
        route("/qrpay/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_qr_pay),
        route("/qrrevoke/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_qr_revoke),
        route("/qrquery/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_qr_query),
        route("/confirm/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_confirm),
        route("/reprint/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_reprint),
        route("/sign/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_sign),
        route("/settle/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_settle),
        route("/printcount/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_print_count),
        route("/balance/", HTTP_GET | HTTP_POST, &MisServiceForKovraV2::trans_balance),
        route("/.*", HTTP_OPTIONS, &MisServiceForKovraV2::preflight),
    };
    return table;
}

bool MisServiceForKovraV2::trans_card_pay(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_card_revoke(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_qr_pay(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_qr_revoke(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_qr_query(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_sign(HttpRequest* request, HttpResponse* response)
{
    // Any other CMD, and a body that is not a JSON object, is answered with "01" without calling
    // the library or the journal.
    if (checkCmd(request, QStringLiteral("LOGON")))
        return do_trans(request, response);
    AnswerObject(QStringLiteral("01"), QStringLiteral("交易类型错误")).writeTo(response, true);
    return false;
}

bool MisServiceForKovraV2::trans_settle(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_balance(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_reprint(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_print_count(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::trans_confirm(HttpRequest* request, HttpResponse* response)
{
    return do_trans(request, response);
}

bool MisServiceForKovraV2::do_trans(HttpRequest* request, HttpResponse* response)
{
    // The journal finds the transaction by EXT_ORDER_NO; when the call reports the request as
    // already answered, the library is not called at all.
    JournaledCall call(m_journal, request, response, orderNumberOf(request));
    if (call.isAnswered())
        return false;
    AnswerObject answer;
    // Stays empty only when an exception comes before the library code is set, and finish then
    // receives no code.
    std::optional<int> code;
    try {
        // Room for the longest answer the library can hand back, in any charset.
        QByteArray result(ZELKAMIS_RESULT_CAPACITY, '\0');
        const QByteArray text = requestBytes(request);
        // Set before taking the lock, so a missing doTransaction ends as code -999 and the answer
        // "动态库未加载".
        code = kLibraryNotLoaded;
        {
            // One lock covers the pending settings and the call, so a transaction always runs with
            // the newest posted settings and no set-up call can run in between.
            QMutexLocker lock(&m_libraryMutex);
            applyPending();
            if (doTransaction)
                code = doTransaction(text.constData(), result.data());
        }
        // Only 0 counts as success; every other code, including -999, takes the failure branch.
        if (code == 0) {
            const QString rspData = utf8UpToZero(result);
            qCDebug(programLog).noquote() << "retCode:" << *code << ", message:" << rspData;
            answer.insert(QStringLiteral("rspData"), rspData);
            answer.writeTo(response, false);
        } else {
            // A code missing from the table is answered as the code followed by a colon and the
            // undefined-code text.
            const QString message = resultMessage(*code);
            answer.setFailure(QStringLiteral("02"), message);
            qCDebug(programLog).noquote() << message;
            answer.writeTo(response, true);
        }
    } catch (...) {
        qCDebug(programLog) << "trans_card_revoke 解析请求参数异常.";
        answer.setFailure(QStringLiteral("01"), QStringLiteral("解析请求参数异常"));
        answer.writeTo(response, true);
    }
    // Reached on every path after the isAnswered check, so each started call is closed in the
    // journal exactly once.
    call.finish(code);
    return false;
}

bool MisServiceForKovraV2::preflight(HttpRequest*, HttpResponse* response)
{
    // Status 200 with no reason text; the cross-origin headers set in handle travel with it.
    response->setStatus(200, QString());
    return false;
}

bool MisServiceForKovraV2::reloadConfig()
{
    // Read without the lock, so saving never waits on a running transaction. When the file is
    // missing, m_config keeps its settings.
    const MisDllConfig saved = MisDllConfig::fromPath(m_configPath);
    if (!saved.m_loaded)
        return false;
    // Replaces any settings still waiting, so only the newest are applied. This changes only the
    // stored settings: the link is handed over again only after initTrans, and the library is not
    // loaded again.
    m_pendingConfig.post(saved);
    applyPendingIfIdle();
    return true;
}

void MisServiceForKovraV2::initTrans()
{
    // The flag is set before the try-lock, so if a transaction holds the lock, its successor still
    // finds the flag and runs the set-up.
    m_setUpPending = true;
    applyPendingIfIdle();
}

bool MisServiceForKovraV2::runIfIdle(const std::function<void()>& job)
{
    // Tries once and does not wait. A thread that already holds the lock, such as a job calling
    // runIfIdle again, succeeds because the mutex is recursive.
    const std::unique_lock<QRecursiveMutex> lock(m_libraryMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // Pending settings are applied first, so the job works with the newest ones.
    applyPending();
    job();
    return true;
}

void MisServiceForKovraV2::applyPendingIfIdle()
{
    // A transaction holding the lock leaves it to the next one.
    const std::unique_lock<QRecursiveMutex> lock(m_libraryMutex, std::try_to_lock);
    if (lock.owns_lock())
        applyPending();
}

void MisServiceForKovraV2::applyPending()
{
    // m_config is replaced only when settings are waiting; otherwise it stays as it was.
    m_pendingConfig.takeInto(m_config);
    // exchange clears the flag and reads it in one step, so several initTrans calls before the
    // next lock holder cause one set-up, not several.
    if (m_setUpPending.exchange(false))
        setUpLink();
}

void MisServiceForKovraV2::setUpLink()
{
    qCDebug(programLog).noquote() << "initTrans:" << m_config.toString();
    // Skipped when loadLibrary failed or found no folder, because m_libraryDir is then empty.
    if (!m_libraryDir.isEmpty())
        ensureLibrarySettingsFile(m_libraryDir);
    if (setCharset)
        setCharset("utf-8");

    // An unknown mode gives no value and the set-up ends in the failure log; the link must return
    // 0 and setTimeout must exist before the time-out is handed over.
    const std::optional<CommunicationMode> mode = m_config.communicationMode();
    if (mode && setLinkInLibrary(*mode) == 0 && setTimeout) {
        setTimeout(m_config.m_timout);
        return;
    }
    qCDebug(programLog) << "dllv2 初始化通讯参数失败";
}

std::optional<int> MisServiceForKovraV2::setLinkInLibrary(CommunicationMode mode)
{
    switch (mode) {
    case CommunicationMode::Serial: {
        if (!setCOM)
            return std::nullopt;
        // The configured port number is added to "COM"; for example, port 3 gives "COM3".
        int result = setCOM(QStringLiteral("COM%1").arg(m_config.m_comPort).toLocal8Bit().constData());
        qCDebug(programLog) << "dllv2 setCOM:" << m_config.m_comPort << "result=" << result;
        // The device chosen in the window; without one (an empty value)
        // the library drops a device handed to it before and opens the
        // one that COM<N> stands for.
        if (result == 0 && setOther) {
            // setOther runs only after setCOM returned 0, and its result replaces setCOM's as the
            // result of the link.
            result = setOther("device", QFile::encodeName(m_config.m_comDevice).constData());
            qCDebug(programLog).noquote()
                << "dllv2 setOther device:" << m_config.m_comDevice << "result=" << result;
        }
        return result;
    }
    case CommunicationMode::Tcp: {
        if (!setEthernet)
            return std::nullopt;
        const int result = setEthernet(m_config.m_hostIP.toLocal8Bit().constData(), m_config.m_hostPort);
        qCDebug(programLog).noquote().nospace() << "dllv2 setEthernet " << m_config.m_hostIP << ":"
                                                << m_config.m_hostPort << " result=" << result;
        return result;
    }
    case CommunicationMode::Bluetooth: {
        if (!setBluetooth)
            return std::nullopt;
        const int result = setBluetooth(m_config.m_btMac.toLocal8Bit().constData());
        qCDebug(programLog).noquote().nospace()
            << "dllv2 setBluetooth " << m_config.m_btMac << " result=" << result;
        return result;
    }
    }
    // Reached only for a mode value outside the three cases above.
    return std::nullopt;
}

bool MisServiceForKovraV2::loadLibrary()
{
    // These checks compare the pointer types here with the library header's declarations, so a
    // changed signature stops the build instead of being cast to the wrong type.
    static_assert(std::is_same_v<GetVersionFn, decltype(&::getVersion)>);
    static_assert(std::is_same_v<SetDirFn, decltype(&::setPath)>);
    static_assert(std::is_same_v<SetTextFn, decltype(&::setCOM)>);
    static_assert(std::is_same_v<SetEthernetFn, decltype(&::setEthernet)>);
    static_assert(std::is_same_v<SetTimeoutFn, decltype(&::setTimeout)>);
    static_assert(std::is_same_v<SetOtherFn, decltype(&::setOther)>);
    static_assert(std::is_same_v<DoTransactionFn, decltype(&::doTransaction)>);

    // The lock keeps a transaction from running while the entry points are cleared and resolved
    // again.
    QMutexLocker lock(&m_libraryMutex);
    // All entry points and the folder are cleared first, so a failed load leaves nothing from an
    // earlier one and every later call sees null and skips.
    getVersion = nullptr;
    setPath = setLogPath = nullptr;
    setCOM = setBluetooth = setCharset = nullptr;
    setEthernet = nullptr;
    setTimeout = nullptr;
    setOther = nullptr;
    doTransaction = nullptr;
    m_libraryDir.clear();

    const QString path = resolveLibraryPath(m_config.m_dllFile2, m_locations.programDirectory());
    // Released without unloading: the library stays until the process ends.
    QLibrary library(path);
    if (!library.load()) {
        qCDebug(programLog).noquote() << "loadLibrary " + path + " failed.";
        return false;
    }

    // The lambda casts the untyped address to the member's own pointer type; a missing export is
    // logged and stays null, so its callers skip it.
    const auto resolve = [&library](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library.resolve(name));
        if (!entry)
            qCDebug(programLog).noquote()
                << QStringLiteral("loadLibrary not fount %1()").arg(QLatin1String(name));
    };
    resolve(getVersion, "getVersion");
    resolve(setPath, "setPath");
    resolve(setLogPath, "setLogPath");
    resolve(setCOM, "setCOM");
    resolve(setEthernet, "setEthernet");
    resolve(setBluetooth, "setBluetooth");
    resolve(setCharset, "setCharset");
    resolve(setTimeout, "setTimeout");
    resolve(setOther, "setOther");
    resolve(doTransaction, "doTransaction");

    if (getVersion) {
        const char* version = getVersion();
        // A null version text is logged as empty.
        qCDebug(programLog).noquote() << "当前mis动态库版本:" + QString::fromUtf8(version ? version : "");
    }
    qCDebug(programLog).noquote() << "DllNameV2:" + path + "->" + m_config.m_dllFile2;

    // Beside the program, the folder is the library path up to and including its last '/':
    // "/opt/app/lib.so" gives "/opt/app/". A path with no '/' gives an empty folder.
    const QString libraryDir = m_locations.isBesideProgram()
        ? path.left(path.lastIndexOf(QLatin1Char('/')) + 1)
        : m_locations.settingsDirectory() + QLatin1Char('/');
    qCDebug(programLog).noquote() << "zelkamisdll.dll 路径:" + libraryDir;
    // Paths reach the library in the file system's own encoding, so a folder
    // of any name works.
    m_libraryDir = libraryDir;
    if (setPath)
        setPath(QFile::encodeName(libraryDir).constData());

    const QString logDir = m_locations.logDirectory() + QLatin1Char('/');
    qCDebug(programLog).noquote() << "zelkamisdll.dll 日志路径:" + logDir;
    // The library only opens its day's file; without the folder its lines
    // would go to the system's temporary folder.
    QDir().mkpath(logDir);
    if (setLogPath)
        setLogPath(QFile::encodeName(logDir).constData());
    // True whenever the file loaded, even if some exports are missing; only a failed load returns
    // false.
    return true;
}

QString MisServiceForKovraV2::resultMessage(int code)
{
    // The table is built once on the first call; the library's own codes and -999 share one
    // lookup.
    static const QHash<int, QString> messages {
        { ZELKAMIS_OK, QStringLiteral("执行成功") },
        { ZELKAMIS_ERR_SETTINGS, QStringLiteral("执行失败") },
        { ZELKAMIS_ERR_ARGUMENT, QStringLiteral("入参数据解析错") },
        { ZELKAMIS_ERR_OPEN, QStringLiteral("打开通讯串口或者连接主机失败") },
        { ZELKAMIS_ERR_SEND, QStringLiteral("发送数据失败") },
        { ZELKAMIS_ERR_RECEIVE, QStringLiteral("接收数据失败") },
        { ZELKAMIS_ERR_NOT_CONFIGURED, QStringLiteral("通信参数未初始化") },
        { ZELKAMIS_ERR_HANDSHAKE, QStringLiteral("握手失败") },
        { ZELKAMIS_ERR_FRAME, QStringLiteral("解析交易数据失败") },
        { ZELKAMIS_ERR_NOT_LOADED, QStringLiteral("加载动态库文件失败") },
        { kLibraryNotLoaded, QStringLiteral("动态库未加载") },
    };
    return messages.value(code, QStringLiteral("%1:未定义的错误码").arg(code));
}

QJsonObject MisServiceForKovraV2::requestObject(HttpRequest* request)
{
    // Invalid JSON, an array or an empty body all give an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(requestBytes(request));
    return document.isObject() ? document.object() : QJsonObject();
}

bool MisServiceForKovraV2::checkCmd(HttpRequest* request, const QString& command)
{
    try {
        const QJsonObject object = requestObject(request);
        // An empty object or one without CMD never matches.
        if (object.isEmpty() || !object.contains(QStringLiteral("CMD")))
            return false;
        // A CMD that is not a string converts to a null string, so it does not match "LOGON".
        return object.value(QStringLiteral("CMD")).toString() == command;
    } catch (...) {
        return false;
    }
}
