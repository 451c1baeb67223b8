// V2 transactions in the journal and retries with an Idempotency-Key, through
// the program's HTTP server, the real terminal library and terminal-sim.
#include "logcapture.h"
#include "misserviceforkovrav2.h"
#include "programfolder.h"
#include "simprocess.h"
#include "transactionjournal.h"
#include "v2testserver.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

const QByteArray signOn = R"({"CMD":"LOGON","EXT_ORDER_NO":"A-1001"})";
// post() sends this key by default. Passing empty headers sends no key at all.
const QByteArray keyHeader = "Idempotency-Key: 5f0c1e7a-retry-1\r\n";

class V2JournalTest : public ::testing::Test
{
protected:
    // terminal-sim with these options, the library pointed at it, and the
    // service recording into the journal at journalPath (default: in the folder).
    void start(
        const std::vector<std::string>& simOptions = {}, int timeoutSeconds = 2, QString journalPath = {})
    {
        // Everything is built here rather than in SetUp, so each test chooses the simulator
        // options, timeout and journal path before the service exists.
        ASSERT_TRUE(folder.isValid());
        sim = std::make_unique<SimProcess>(TERMINAL_SIM_EXECUTABLE, simOptions);
        folder.installLibrary(ZELKAMISDLL_LIBRARY, QStringLiteral("libzelkamisdll.so"));
        folder.writeTerminalSettings(QStringLiteral("."), sim->port(), timeoutSeconds);
        folder.writeCommunicationConfig({ { "DllNameV2", "./libzelkamisdll.so" }, { "CommunityType", "1" },
            { "Ip", "127.0.0.1" }, { "Port", QString::number(sim->port()) },
            { "TransTimeout", QString::number(timeoutSeconds) } });
        journal = std::make_unique<TransactionJournal>(
            journalPath.isEmpty() ? folder.filePath("journal.sqlite") : journalPath, 90);
        // journal is declared before service, so it is destroyed after the service that records
        // into it.
        service = std::make_unique<MisServiceForKovraV2>(folder.path(), journal.get());
        server = std::make_unique<V2TestServer>(service.get());
        ASSERT_TRUE(server->isListening());
    }

    ResponseParts post(const QByteArray& path, const QByteArray& body, const QByteArray& headers = keyHeader)
    {
        return server->exchange("POST", path, body, headers);
    }

    static QString codeOf(const ResponseParts& response)
    {
        // An empty or non-JSON body yields an empty code.
        return QJsonDocument::fromJson(response.body).object().value("code").toString();
    }

    LogCapture log;
    ProgramFolder folder;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TransactionJournal> journal;
    std::unique_ptr<MisServiceForKovraV2> service;
    std::unique_ptr<V2TestServer> server;
};

TEST_F(V2JournalTest, EveryTransactionIsRecordedWithItsOrderAnswerAndTimes)
{
    // The simulator stays silent on requests and the timeout is 1 s, so the library returns -5 and
    // the answer code is "02".
    start({ "--fault", "silent", "--fault-on", "request" }, 1);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ResponseParts failed = post("/kovra/v2/dotrans/", R"({"CMD":"SALE","EXT_ORDER_NO":"B-7"})", {});
    // A SALE on the sign route is refused with "01" before the library, so it leaves no journal
    // row.
    const ResponseParts refused = post("/kovra/v2/sign/", R"({"CMD":"SALE"})", {});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(codeOf(failed), "02");
    ASSERT_EQ(codeOf(refused), "01");

    // value_or turns a failed read into an empty list, which then fails the size check instead of
    // crashing.
    const QList<TransactionRecord> rows = journal->newest(0).value_or(QList<TransactionRecord>());
    ASSERT_EQ(rows.size(), 1) << "a sign-on refused before the library is no transaction";
    const TransactionRecord& row = rows.first();
    EXPECT_TRUE(row.key.isNull());
    EXPECT_EQ(row.order, "B-7");
    EXPECT_EQ(row.path, "/kovra/v2/dotrans/");
    EXPECT_EQ(row.request, R"({"CMD":"SALE","EXT_ORDER_NO":"B-7"})");
    EXPECT_EQ(row.state, TransactionState::answered);
    // The row keeps the library's own result (-5), not the "02" of the HTTP answer.
    EXPECT_EQ(row.code, -5);
    EXPECT_EQ(row.answer.toUtf8(), failed.body);
    // The start and finish times must lie between the clock readings taken around the two posts.
    EXPECT_GE(row.startedMs, before);
    ASSERT_TRUE(row.finishedMs.has_value());
    EXPECT_GE(*row.finishedMs, row.startedMs);
    EXPECT_LE(*row.finishedMs, after);
}

TEST_F(V2JournalTest, SameKeyAgainReplaysTheAnswerWithoutTouchingTheTerminal)
{
    start();
    const ResponseParts first = post("/kovra/v2/sign/", signOn);
    ASSERT_EQ(codeOf(first), "00") << first.body.toStdString();
    EXPECT_TRUE(first.values("Idempotent-Replayed").isEmpty());

    // The header's name in other letters is the same header.
    const ResponseParts again = post("/kovra/v2/sign/", signOn, "idempotency-KEY: 5f0c1e7a-retry-1\r\n");
    EXPECT_EQ(again.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(again.body, first.body);
    // The replay is marked with Idempotent-Replayed and exposes that header for cross-origin
    // readers.
    EXPECT_EQ(again.values("Idempotent-Replayed"), QList<QByteArray> { "true" });
    EXPECT_EQ(again.values("Access-Control-Expose-Headers"), QList<QByteArray> { "Idempotent-Replayed" });
    EXPECT_EQ(again.values("Content-type"), first.values("Content-type"));
    // The simulator saw one request, so the replay came from the journal alone.
    EXPECT_EQ(sim->requests(), 1);
    EXPECT_EQ(journal->newest(0)->size(), 1);
}

TEST_F(V2JournalTest, KeyOfAnotherRequestIsRefusedWithoutTouchingTheTerminal)
{
    start();
    ASSERT_EQ(codeOf(post("/kovra/v2/sign/", signOn)), "00");
    // The same key with a different body, or with the same body on another route, counts as
    // another request.
    const QPair<QByteArray, QByteArray> others[] = {
        { "/kovra/v2/sign/", R"({"CMD":"LOGON","EXT_ORDER_NO":"A-1002"})" },
        { "/kovra/v2/dotrans/", signOn },
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.first.toStdString());
        const ResponseParts refused = post(other.first, other.second);
        EXPECT_EQ(refused.statusLine, "HTTP/1.1 422 Unprocessable Entity");
        EXPECT_EQ(refused.body, R"({"code":"01","msg":"Idempotency-Key已用于另一笔请求"})");
        EXPECT_TRUE(refused.values("Idempotent-Replayed").isEmpty());
    }
    EXPECT_EQ(sim->requests(), 1);
}

TEST_F(V2JournalTest, SameKeyWhileTheFirstRunsWaitsAndGetsTheReplay)
{
    start({ "--delay-ms", "700" }, 5);
    ResponseParts first;
    std::thread firstClient([&] {
        QEventLoop dispatcher; // gives this thread the event dispatcher its socket needs
        first = post("/kovra/v2/sign/", signOn);
    });
    // With a 700 ms delay in the simulator, the first request is still running when the second is
    // sent once the simulator has counted it.
    const bool reached = QTest::qWaitFor([this] { return sim->requests() == 1; }, 10000);
    const ResponseParts second = post("/kovra/v2/sign/", signOn);
    firstClient.join();

    ASSERT_TRUE(reached);
    ASSERT_EQ(codeOf(first), "00") << first.body.toStdString();
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(second.values("Idempotent-Replayed"), QList<QByteArray> { "true" });
    // The second request waited for the first and was answered from it, without reaching the
    // terminal.
    EXPECT_EQ(sim->requests(), 1);
}

TEST_F(V2JournalTest, MalformedKeysAreRefusedBeforeTheTerminal)
{
    // The refused keys are: empty, 256 characters, one with a space, one with non-ASCII bytes, and
    // one with a tab. The 255-character key of "~" below is accepted.
    const QByteArray refusedKeys[] = {
        "",
        QByteArray(256, 'k'),
        "two words",
        "caf\xC3\xA9",
        "tab\there",
    };
    start();
    for (const QByteArray& key : refusedKeys) {
        SCOPED_TRACE(key.toStdString());
        const ResponseParts refused = post("/kovra/v2/sign/", signOn, "Idempotency-Key: " + key + "\r\n");
        EXPECT_EQ(refused.statusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(refused.body, R"({"code":"01","msg":"Idempotency-Key须为1至255个可见ASCII字符"})");
    }
    // No malformed key reached the simulator: the check runs before the terminal.
    EXPECT_EQ(sim->requests(), 0);
    EXPECT_EQ(
        codeOf(post("/kovra/v2/sign/", signOn, "Idempotency-Key: " + QByteArray(255, '~') + "\r\n")), "00");
}

TEST_F(V2JournalTest, UnusableJournalStopsOnlyPaymentsWithAKey)
{
    const QString unusablePath = folder.filePath("journal.sqlite");
    // A folder at the journal's file path makes the journal unusable.
    ASSERT_TRUE(QDir().mkpath(unusablePath)); // a folder where the file should be
    start({}, 2, unusablePath);

    // Without a key, payments still go through to the terminal.
    EXPECT_EQ(codeOf(post("/kovra/v2/sign/", signOn, {})), "00");
    EXPECT_EQ(codeOf(post("/kovra/v2/sign/", signOn, {})), "00");
    const ResponseParts refused = post("/kovra/v2/sign/", signOn);
    EXPECT_EQ(refused.statusLine, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(refused.body, R"({"code":"01","msg":"交易记录不可用"})");
    // Only the two keyless requests reached the simulator. The keyed one was refused with 503
    // before it.
    EXPECT_EQ(sim->requests(), 2);
    // The unusable journal is logged once, not once per request.
    EXPECT_EQ(log.count("transaction journal " + unusablePath + " unusable: "), 1);
}

} // namespace
