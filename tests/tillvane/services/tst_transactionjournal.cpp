// The transaction journal's rows: what start() claims for a key, waiting for a
// request still running under the same key, rows cut off by the end of the
// program, and the queries.
#include "logcapture.h"
#include "transactionjournal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

using Claim = TransactionJournal::Claim;

// Each journal opened here uses the same file, keeps 90 days and reads its clock through a lambda
// that returns the fixture's now, so a test moves time by changing that member. Because the lambda
// captures this, a journal must not outlive the fixture.
class TransactionJournalTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<TransactionJournal> open()
    {
        // QTemporaryDir::filePath only builds the path; the journal creates the file itself.
        return std::make_unique<TransactionJournal>(
            folder.filePath("journal.sqlite"), 90, [this] { return now; });
    }

    QTemporaryDir folder;
    qint64 now = 1'780'000'000'000; // a day in 2026
    LogCapture log;
};

TEST_F(TransactionJournalTest, RowGoesFromRunningToAnsweredWithTimesOfTheClock)
{
    auto journal = open();
    // start() takes key, order, path and request and returns the claim, the row id and, where one
    // is given, the stored answer.
    const auto start = journal->start("key-1", "A-42", "/kovra/v2/dotrans/", R"({"EXT_ORDER_NO":"A-42"})");
    ASSERT_EQ(start.claim, Claim::Started);

    auto rows = journal->byKey("key-1");
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(rows->first().state, TransactionState::running);
    // A running row has neither a code nor a finish time.
    EXPECT_FALSE(rows->first().code.has_value());
    EXPECT_FALSE(rows->first().finishedMs.has_value());

    // Moving the clock by 1500 ms separates the start and finish times: startedMs must be now -
    // 1500 and finishedMs now.
    now += 1500;
    // A negative code is stored exactly as given, and finish() reports success.
    EXPECT_TRUE(journal->finish(start.id, -5, R"({"code":"02","msg":"接收数据失败"})"));
    rows = journal->byKey("key-1");
    ASSERT_TRUE(rows && rows->size() == 1);
    const TransactionRecord& row = rows->first();
    EXPECT_EQ(row.id, start.id);
    EXPECT_EQ(row.key, "key-1");
    EXPECT_EQ(row.order, "A-42");
    EXPECT_EQ(row.path, "/kovra/v2/dotrans/");
    EXPECT_EQ(row.request, R"({"EXT_ORDER_NO":"A-42"})");
    EXPECT_EQ(row.state, TransactionState::answered);
    EXPECT_EQ(row.code, -5);
    EXPECT_EQ(row.answer, R"({"code":"02","msg":"接收数据失败"})");
    EXPECT_EQ(row.startedMs, now - 1500);
    EXPECT_EQ(row.finishedMs, now);
}

TEST_F(TransactionJournalTest, KeyDecidesWhatASecondRequestGets)
{
    const QString path = "/kovra/v2/sign/";
    const QString body = R"({"CMD":"LOGON"})";
    auto journal = open();
    const auto first = journal->start("k", QString(), path, body);
    ASSERT_EQ(first.claim, Claim::Started);
    ASSERT_TRUE(journal->finish(first.id, 0, "answer bytes"));

    struct Case {
        const char* what;
        QString path;
        QString body;
        Claim claim;
    };
    // A body that differs only by one space is a Conflict, so bodies are compared as exact text,
    // not by JSON meaning. The upper-case path is also a Conflict, even though HTTP routing
    // ignores case.
    const Case cases[] = {
        { "same path and body", path, body, Claim::Answered },
        { "another body", path, R"({"CMD":"LOGON" })", Claim::Conflict },
        { "another path", "/kovra/v2/dotrans/", body, Claim::Conflict },
        { "the path in other letters", "/KOVRA/V2/SIGN/", body, Claim::Conflict },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto again = journal->start("k", QString(), c.path, c.body);
        EXPECT_EQ(again.claim, c.claim);
        // Every case returns the first row's id, and only Answered carries the stored answer; the
        // others carry an empty one.
        EXPECT_EQ(again.id, first.id);
        EXPECT_EQ(again.answer, c.claim == Claim::Answered ? "answer bytes" : "");
    }
    EXPECT_EQ(journal->newest(0)->size(), 1) << "a claimed key records nothing";
}

TEST_F(TransactionJournalTest, RequestsWithoutKeyEachGetTheirOwnRow)
{
    auto journal = open();
    // An empty key claims nothing, so identical requests each get a row with its own id.
    const auto a = journal->start(QString(), QString(), "/kovra/pay/", "{}");
    const auto b = journal->start(QString(), QString(), "/kovra/pay/", "{}");
    EXPECT_EQ(a.claim, Claim::Started);
    EXPECT_EQ(b.claim, Claim::Started);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(journal->newest(0)->size(), 2);
}

TEST_F(TransactionJournalTest, SecondRequestUnderARunningKeyWaitsForItsAnswer)
{
    auto journal = open();
    const auto first = journal->start("k", QString(), "/p/", "{}");
    ASSERT_EQ(first.claim, Claim::Started);

    // The flag is atomic because the waiter thread writes it while the main thread reads it.
    std::atomic<bool> returned { false };
    // The waiter writes second; the main thread reads it only after join(), which orders the two
    // accesses.
    TransactionJournal::Start second;
    std::thread waiter([&] {
        second = journal->start("k", QString(), "/p/", "{}");
        returned = true;
    });
    // Give the waiter time to come to the lock; another key and the queries go on meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // While the waiter is blocked, a start under another key and a query under the blocked key
    // still finish.
    EXPECT_EQ(journal->start("other", QString(), "/p/", "{}").claim, Claim::Started);
    EXPECT_EQ(journal->byKey("k")->first().state, TransactionState::running);
    // Fifty milliseconds cannot prove the waiter is blocked, but if it had already returned, this
    // check would fail.
    EXPECT_FALSE(returned);

    // finish() releases the waiter, which then sees the row as Answered with this answer.
    journal->finish(first.id, 0, "the answer");
    waiter.join();
    EXPECT_EQ(second.claim, Claim::Answered);
    EXPECT_EQ(second.answer, "the answer");
}

TEST_F(TransactionJournalTest, RowsRunningWhenTheProgramEndedAreInterruptedAtTheNextOpen)
{
    auto journal = open();
    const auto cut = journal->start("cut", "9", "/kovra/v2/dotrans/", "{}");
    const auto done = journal->start("done", "9", "/kovra/v2/dotrans/", "{}");
    journal->finish(done.id, 0, "ok");
    // Closing the journal while "cut" is still running stands in for the program ending in the
    // middle of a call.
    journal.reset();

    // Reopening marks the one running row interrupted and logs the count; the answered row stays
    // as it was.
    journal = open();
    EXPECT_TRUE(log.contains("transaction journal: 1 transaction(s) interrupted by the end of the program"));
    EXPECT_EQ(journal->byKey("cut")->first().state, TransactionState::interrupted);
    EXPECT_EQ(journal->byKey("done")->first().state, TransactionState::answered);
    // A retry under the interrupted key gets the Interrupted claim and the old row's id instead of
    // a new row.
    const auto retry = journal->start("cut", "9", "/kovra/v2/dotrans/", "{}");
    EXPECT_EQ(retry.claim, Claim::Interrupted);
    EXPECT_EQ(retry.id, cut.id);
}

TEST_F(TransactionJournalTest, QueriesGiveTheNewestRowsFirst)
{
    auto journal = open();
    // Five rows with ids 1 to 5 in insertion order, each one second later than the one before it.
    const char* orders[] = { "A", "B", "A", "C", "A" };
    for (const char* order : orders) {
        now += 1000;
        journal->start(QString(), order, "/kovra/pay/", "{}");
    }
    const auto ordersOf = [](const QList<TransactionRecord>& rows) {
        QStringList orders;
        for (const TransactionRecord& row : rows)
            orders << row.order + QString::number(row.id);
        return orders.join(' ');
    };
    // For order "A", the rows newest first are 5, 3, 1; a limit of 2 keeps 5 and 3; an unknown
    // order gives an empty list, not an empty optional, since it is dereferenced.
    EXPECT_EQ(ordersOf(*journal->byOrder("A", 0)), "A5 A3 A1");
    EXPECT_EQ(ordersOf(*journal->byOrder("A", 2)), "A5 A3");
    EXPECT_EQ(ordersOf(*journal->byOrder("Z", 0)), "");
    // newest(3) takes ids 5, 4, 3 whatever their orders.
    EXPECT_EQ(ordersOf(*journal->newest(3)), "A5 C4 A3");
    EXPECT_EQ(journal->newest(0)->size(), 5);
}

TEST_F(TransactionJournalTest, TextsKeepTheirExactCharacters)
{
    // The body holds a JSON escape for NUL (a backslash sequence, not a NUL character), quotes and
    // SQL fragments; the key holds a quote and a comment marker.
    const QString body = QStringLiteral("{\"EXT_ORDER_NO\":\"订单-€\",\"x\":\"\\u0000'\\\"; DROP TABLE\"}");
    auto journal = open();
    const auto start = journal->start(QStringLiteral("'; --"), QStringLiteral("订单-€"), "/p/", body);
    journal->finish(start.id, 0, body + body);
    const auto again = journal->start(QStringLiteral("'; --"), QStringLiteral("订单-€"), "/p/", body);
    EXPECT_EQ(again.claim, Claim::Answered);
    // The answer comes back with every character intact after storage, here twice the body.
    EXPECT_EQ(again.answer, body + body);
    // The lookup by the exact CJK order text finds the one row.
    EXPECT_EQ(journal->byOrder(QStringLiteral("订单-€"), 0)->size(), 1);
}

} // namespace
