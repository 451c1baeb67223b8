/*
 * Answers read-only HTTP queries over the transaction journal. handle() adds the cross-origin
 * headers, then lets DefaultHttpServer dispatch through the route table to byKey(), list() or
 * preflight(). Each handler reads the URL and asks the journal. It then writes either a refusal
 * with status 400, 404 or 503, or JSON built by toJson(), whose times come from isoTime().
 */
#include "transactionqueryservice.h"

#include "crossoriginheaders.h"
#include "httpmethodflag.h"
#include "httprequest.h"
#include "httpresponse.h"
#include "journalrefusal.h"
#include "transactionjournal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace
{

// byKey() cuts the key from the path by this prefix's length.
const QString kPrefix = QStringLiteral("/tillvane/v1/transactions");
// Applies only when no limit is given. A list without an order is therefore never longer than
// this.
constexpr int kDefaultLimit = 50;
// Each row carries a request and an answer of up to a few kilobytes.
constexpr int kMaxLimit = 500;

void writeJson(HttpResponse* response, const QJsonObject& object)
{
    response->setJson(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void writeRows(HttpResponse* response, const QList<TransactionRecord>& rows)
{
    QJsonArray transactions;
    for (const TransactionRecord& row : rows)
        transactions.append(TransactionQueryService::toJson(row));
    writeJson(response, QJsonObject { { QStringLiteral("transactions"), transactions } });
}

// A limit of 1 to kMaxLimit; nothing for anything else.
std::optional<int> limitOf(const QString& text)
{
    // toInt() rejects "", "abc", "5x" and numbers beyond int. The range check then rejects "0" and
    // "501".
    bool ok = false;
    const int limit = text.toInt(&ok);
    if (!ok || limit < 1 || limit > kMaxLimit)
        return std::nullopt;
    return limit;
}

QJsonValue textOrNull(const QString& text)
{
    // A null key or order shows as JSON null, while an empty one stays "".
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

TransactionQueryService::TransactionQueryService(TransactionJournal* journal)
    : m_journal(journal)
{
}

bool TransactionQueryService::handle(HttpRequest* request, HttpResponse* response)
{
    // Set before dispatch, so refusals and the pre-flight answer carry the headers too.
    setCrossOriginHeaders(request, response, CrossOriginStyle::EchoRequest);
    return DefaultHttpServer::handle(request, response);
}

const QList<RouteEntry>& TransactionQueryService::routes()
{
    using Self = TransactionQueryService;
    const auto entry
        = [](const QString& pattern, int methods, bool (Self::*handler)(HttpRequest*, HttpResponse*)) {
              return RouteEntry { pattern, methods, static_cast<RouteEntry::Handler>(handler) };
          };
    // Built once, on the first call.
    static const QList<RouteEntry> table {
        entry(kPrefix + QStringLiteral("/?"), HTTP_GET, &Self::list),
        entry(kPrefix + QStringLiteral("/.+"), HTTP_GET, &Self::byKey),
        entry(QStringLiteral("/tillvane/v1/.*"), HTTP_OPTIONS, &Self::preflight),
    };
    return table;
}

bool TransactionQueryService::byKey(HttpRequest* request, HttpResponse* response)
{
    // Takes the decoded path after the prefix and its slash: ".../transactions/abc%2F1" gives the
    // key "abc/1". The UNIQUE key column allows at most one row.
    const QString key = request->url().path(QUrl::FullyDecoded).mid(kPrefix.size() + 1);
    const std::optional<QList<TransactionRecord>> rows = m_journal->byKey(key);
    if (!rows)
        writeJournalRefusal(response, 503, JournalMessage::unusable);
    else if (rows->isEmpty())
        writeJournalRefusal(response, 404, QStringLiteral("没有该Idempotency-Key的交易"));
    else
        writeJson(response, toJson(rows->first()));
    return false;
}

bool TransactionQueryService::list(HttpRequest* request, HttpResponse* response)
{
    const QUrlQuery query(request->url());
    // The default is kept when no limit item is given. An invalid limit is refused before the
    // journal is asked.
    std::optional<int> limit = kDefaultLimit;
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        limit = limitOf(query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded));
        if (!limit) {
            writeJournalRefusal(response, 400, QStringLiteral("limit须为1至%1的整数").arg(kMaxLimit));
            return false;
        }
    }
    std::optional<QList<TransactionRecord>> rows;
    if (query.hasQueryItem(QStringLiteral("order"))) {
        const QString order = query.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded);
        if (order.isEmpty()) {
            writeJournalRefusal(response, 400, QStringLiteral("order不能为空"));
            return false;
        }
        // Every row of the order unless a limit was asked for.
        rows = m_journal->byOrder(order, query.hasQueryItem(QStringLiteral("limit")) ? *limit : 0);
    } else {
        // Without an order, the newest rows are always capped, by default at 50.
        rows = m_journal->newest(*limit);
    }
    if (!rows)
        writeJournalRefusal(response, 503, JournalMessage::unusable);
    else
        writeRows(response, *rows);
    return false;
}

bool TransactionQueryService::preflight(HttpRequest*, HttpResponse* response)
{
    // Answers pre-flight requests with 200 and an empty reason; the headers come from handle().
    response->setStatus(200, QString());
    return false;
}

QJsonObject TransactionQueryService::toJson(const TransactionRecord& record)
{
    QJsonObject object {
        { QStringLiteral("id"), record.id },
        { QStringLiteral("key"), textOrNull(record.key) },
        { QStringLiteral("order"), textOrNull(record.order) },
        { QStringLiteral("path"), record.path },
        { QStringLiteral("state"), record.state },
        { QStringLiteral("request"), record.request },
        { QStringLiteral("started"), isoTime(record.startedMs) },
    };
    // Answer and code appear only for answered rows. A missing library code shows as JSON null.
    if (record.state == TransactionState::answered) {
        object.insert(QStringLiteral("answer"), record.answer);
        object.insert(QStringLiteral("code"), record.code ? QJsonValue(*record.code) : QJsonValue());
    }
    if (record.finishedMs)
        object.insert(QStringLiteral("finished"), isoTime(*record.finishedMs));
    return object;
}

QString TransactionQueryService::isoTime(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    // offsetFromUtc() is in seconds. Example: UTC+8 is 28,800 s, which gives 480 minutes and
    // "+08:00"; −210 minutes gives "-03:30".
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int absolute = qAbs(offsetMinutes);
    // Written out by hand: Qt writes "Z" instead of "+00:00" for UTC.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("%1%2:%3")
              .arg(offsetMinutes < 0 ? '-' : '+')
              .arg(absolute / 60, 2, 10, QLatin1Char('0'))
              .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}
