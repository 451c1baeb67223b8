// The status query paths over the program's HTTP server: rows by key and by
// order number, the newest rows, refused query values, cross-origin headers.
#include "logcapture.h"
#include "transactionjournal.h"
#include "transactionqueryservice.h"
#include "v2testserver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace
{

// Local time with milliseconds and a numeric offset written with a colon; a trailing "Z" does not
// match.
const QRegularExpression isoTimePattern(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");

// The journal here is built without a clock argument, unlike the journal tests that pass a lambda.
class TransactionQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        useJournalAt(folder.filePath("journal.sqlite"));
    }

    // The server is dropped first, so no request reaches the old service while the journal and
    // service are replaced; after that, all three point at the journal at the new path.
    void useJournalAt(const QString& path)
    {
        server.reset();
        journal = std::make_unique<TransactionJournal>(path, 90);
        service = std::make_unique<TransactionQueryService>(journal.get());
        server = std::make_unique<V2TestServer>();
        // The route pattern takes every path under /tillvane/v1/, so an unknown path under it
        // reaches the service and is answered there.
        server->addRoute("/tillvane/v1/.*", service.get());
        ASSERT_TRUE(server->isListening());
    }

    // By default the row is finished with code 0 and a success body; with answered false it stays
    // running.
    qint64 record(const QString& key, const QString& order, bool answered = true)
    {
        const auto start = journal->start(key, order, "/kovra/v2/dotrans/", R"({"CMD":"SALE"})");
        if (answered)
            journal->finish(start.id, 0, R"({"code":"00","msg":"success"})");
        return start.id;
    }

    ResponseParts get(const QByteArray& target, const QByteArray& headers = {})
    {
        // Extra headers are passed as raw lines, each ending in CRLF.
        return server->exchange("GET", target, {}, headers);
    }

    static QJsonObject objectOf(const ResponseParts& response)
    {
        return QJsonDocument::fromJson(response.body).object();
    }

    // Reads the "id" of each element of "transactions" in the order given; a body without that
    // array gives an empty list.
    static QList<qint64> idsOf(const ResponseParts& response)
    {
        QList<qint64> ids;
        for (const QJsonValue row : objectOf(response).value("transactions").toArray())
            ids << row.toObject().value("id").toVariant().toLongLong();
        return ids;
    }

    LogCapture log;
    QTemporaryDir folder;
    std::unique_ptr<TransactionJournal> journal;
    std::unique_ptr<TransactionQueryService> service;
    std::unique_ptr<V2TestServer> server;
};

TEST_F(TransactionQueryTest, KeyGivesItsRowWithEveryMember)
{
    const qint64 id = record("k-1", "A-9");
    const ResponseParts response = get("/tillvane/v1/transactions/k-1");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.values("Content-type"), QList<QByteArray> { "application/json;charset=utf-8" });

    const QJsonObject row = objectOf(response);
    // QJsonObject returns its keys in sorted order, so this checks the exact set of ten members,
    // not their order in the body.
    EXPECT_EQ(row.keys(),
        QStringList(
            { "answer", "code", "finished", "id", "key", "order", "path", "request", "started", "state" }));
    EXPECT_EQ(row.value("id").toVariant().toLongLong(), id);
    EXPECT_EQ(row.value("key").toString(), "k-1");
    EXPECT_EQ(row.value("order").toString(), "A-9");
    EXPECT_EQ(row.value("path").toString(), "/kovra/v2/dotrans/");
    EXPECT_EQ(row.value("state").toString(), "answered");
    // The default of -1 keeps a missing code from passing as 0.
    EXPECT_EQ(row.value("code").toInt(-1), 0);
    EXPECT_EQ(row.value("request").toString(), R"({"CMD":"SALE"})");
    EXPECT_EQ(row.value("answer").toString(), R"({"code":"00","msg":"success"})");
    EXPECT_TRUE(isoTimePattern.match(row.value("started").toString()).hasMatch())
        << row.value("started").toString().toStdString();
    EXPECT_TRUE(isoTimePattern.match(row.value("finished").toString()).hasMatch());
}

TEST_F(TransactionQueryTest, RowsWithoutAnswerHaveNoAnswerCodeOrEnd)
{
    // This row is left running and the journal is closed, so reopening marks it interrupted; the
    // second row runs in the reopened journal.
    record("running", QString(), false);
    journal.reset(); // the program ends during the call
    useJournalAt(folder.filePath("journal.sqlite"));
    record("now running", QString(), false);

    const QPair<QByteArray, QString> cases[] = {
        { "/tillvane/v1/transactions/running", "interrupted" },
        { "/tillvane/v1/transactions/now%20running", "running" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        const QJsonObject row = objectOf(get(c.first));
        EXPECT_EQ(row.value("state").toString(), c.second);
        // An empty order is shown as JSON null, not as an empty string.
        EXPECT_EQ(row.value("order"), QJsonValue(QJsonValue::Null));
        // A row without an answer omits answer, code and finished entirely rather than sending
        // them as null.
        for (const char* absent : { "answer", "code", "finished" })
            EXPECT_FALSE(row.contains(absent)) << absent;
    }
}

TEST_F(TransactionQueryTest, UnknownKeyIsNotFound)
{
    // The slash after the prefix belongs to the key, and the question mark is sent as "%3F" so it
    // is not read as the start of a query.
    record("a/b?c", "1");
    EXPECT_EQ(objectOf(get("/tillvane/v1/transactions/a/b%3Fc")).value("key").toString(), "a/b?c");

    // "a" is only the start of a stored key, so it is not found: status 404 with its own body.
    const ResponseParts missing = get("/tillvane/v1/transactions/a");
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing.body, R"({"code":"01","msg":"没有该Idempotency-Key的交易"})");
}

TEST_F(TransactionQueryTest, ListsGiveTheNewestRowsFirst)
{
    QList<qint64> ids;
    // Sixty rows alternate between "even" (i even) and "odd"; prepending keeps ids newest first.
    for (int i = 0; i < 60; ++i)
        ids.prepend(record(QString(), i % 2 ? "odd" : "even"));

    // With no limit, 50 rows come back; a trailing slash before the query is accepted; a limit of
    // 500 returns all 60.
    EXPECT_EQ(idsOf(get("/tillvane/v1/transactions")), ids.mid(0, 50));
    EXPECT_EQ(idsOf(get("/tillvane/v1/transactions/?limit=3")), ids.mid(0, 3));
    EXPECT_EQ(idsOf(get("/tillvane/v1/transactions?limit=500")), ids);
    // Thirty rows are "odd", and the newest row overall (i = 59) is odd, so it leads that list.
    const QList<qint64> odd = idsOf(get("/tillvane/v1/transactions?order=odd"));
    EXPECT_EQ(odd.size(), 30);
    EXPECT_EQ(odd.first(), ids.first());
    EXPECT_EQ(idsOf(get("/tillvane/v1/transactions?order=odd&limit=2")), odd.mid(0, 2));
    // An order no row has, given as percent-encoded UTF-8, still gets 200 with an empty array.
    const ResponseParts none = get("/tillvane/v1/transactions?order=%E8%AE%A2%E5%8D%95");
    EXPECT_EQ(none.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(none.body, R"({"transactions":[]})");
}

TEST_F(TransactionQueryTest, BadQueryValuesAreRefused)
{
    const QByteArray limitRefusal = R"({"code":"01","msg":"limit须为1至500的整数"})";
    // limit must be a whole number from 1 to 500: zero, too large, negative, words, empty and
    // trailing letters are all refused, and a valid order does not save a bad limit; an empty
    // order has its own refusal.
    const QPair<QByteArray, QByteArray> cases[] = {
        { "limit=0", limitRefusal },
        { "limit=10000", limitRefusal },
        { "limit=-3", limitRefusal },
        { "limit=ten", limitRefusal },
        { "limit=", limitRefusal },
        { "limit=5x", limitRefusal },
        { "order=A&limit=0", limitRefusal },
        { "order=", R"({"code":"01","msg":"order不能为空"})" },
    };
    // One stored row shows that the refusals do not come from an empty journal.
    record(QString(), "A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        const ResponseParts refused = get("/tillvane/v1/transactions?" + c.first);
        EXPECT_EQ(refused.statusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(refused.body, c.second);
    }
}

TEST_F(TransactionQueryTest, CrossOriginHeadersAndPreflightAreThoseOfTheV2Family)
{
    const QByteArray origin = "http://till.shop.test:8080";
    // A preflight echoes the Origin and the requested headers, allows every method and has an
    // empty body.
    const ResponseParts preflight = server->exchange("OPTIONS", "/tillvane/v1/transactions/k", {},
        "Origin: " + origin + "\r\nAccess-Control-Request-Headers: idempotency-key\r\n");
    EXPECT_EQ(preflight.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(preflight.body, "");
    EXPECT_EQ(preflight.values("Access-Control-Allow-Origin"), QList<QByteArray> { origin });
    EXPECT_EQ(preflight.values("Access-Control-Allow-Headers"), QList<QByteArray> { "idempotency-key" });
    EXPECT_EQ(preflight.values("Access-Control-Allow-Methods"), QList<QByteArray> { "*" });

    // An ordinary answer sends "*" as the allowed origin instead of echoing it.
    const ResponseParts answer = get("/tillvane/v1/transactions", "Origin: " + origin + "\r\n");
    EXPECT_EQ(answer.values("Access-Control-Allow-Origin"), QList<QByteArray> { "*" });
    EXPECT_EQ(answer.values("Access-Control-Allow-Methods"), QList<QByteArray> { "*" });
}

TEST_F(TransactionQueryTest, OtherMethodsAndPathsAreNotFound)
{
    // A POST to the list, a DELETE and a path outside transactions all get the same not-found body
    // as the V2 service.
    const QPair<QByteArray, QByteArray> cases[] = {
        { "POST", "/tillvane/v1/transactions" },
        { "DELETE", "/tillvane/v1/transactions/k" },
        { "GET", "/tillvane/v1/other" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        EXPECT_EQ(server->exchange(c.first, c.second).body, R"({"code": 404, "msg": "not found"})");
    }
}

TEST_F(TransactionQueryTest, UnusableJournalAnswersUnavailable)
{
    const QString path = folder.filePath("taken");
    // A directory at the journal's path makes the journal unusable from the start.
    ASSERT_TRUE(QDir().mkpath(path));
    useJournalAt(path);
    // Both a lookup by key and a lookup by order answer 503 with the same body.
    for (const QByteArray target : { "/tillvane/v1/transactions/k", "/tillvane/v1/transactions?order=1" }) {
        SCOPED_TRACE(target.toStdString());
        const ResponseParts response = get(target);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 503 Service Unavailable");
        EXPECT_EQ(response.body, R"({"code":"01","msg":"交易记录不可用"})");
    }
}

TEST(TransactionQueryTime, IsLocalTimeWithItsOffset)
{
    // The previous TZ is saved so the process's time zone can be set back after the cases.
    const QByteArray previous = qgetenv("TZ");
    const qint64 ms = 1'796'107'200'125; // 2026-12-01T06:40:00.125 UTC
    // POSIX TZ strings count hours west of UTC, so "CST-8" is +08:00 (06:40 + 8 h = 14:40) and
    // "NST3:30" is -03:30 (06:40 - 3:30 = 03:10).
    const QPair<const char*, QString> cases[] = {
        { "UTC0", "2026-12-01T06:40:00.125+00:00" },
        { "CST-8", "2026-12-01T14:40:00.125+08:00" },
        { "NST3:30", "2026-12-01T03:10:00.125-03:30" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // tzset() follows each change so the C library's local time uses the new zone.
        qputenv("TZ", c.first);
        ::tzset();
        EXPECT_EQ(TransactionQueryService::isoTime(ms), c.second);
    }
    // The saved value is put back, and tzset() applies it again.
    qputenv("TZ", previous);
    ::tzset();
}

} // namespace
