// How long the journal keeps its rows: "JournalDays" of server.ini, applied
// when the journal opens and once a day after that, by an injected clock.
#include "journaldays.h"
#include "transactionjournal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

class JournalRetentionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<TransactionJournal> open(int keepDays)
    {
        return std::make_unique<TransactionJournal>(
            folder.filePath("journal.sqlite"), keepDays, [this] { return now; });
    }

    // One answered row started at the given day.
    void recordOn(TransactionJournal& journal, int day, const QString& order)
    {
        now = day * kDayMs;
        journal.finish(journal.start(QString(), order, "/kovra/pay/", "{}").id, 0, "{}");
    }

    QStringList ordersKept(TransactionJournal& journal)
    {
        QStringList orders;
        const QList<TransactionRecord> rows = journal.newest(0).value_or(QList<TransactionRecord>());
        for (const TransactionRecord& row : rows)
            orders.prepend(row.order);
        return orders;
    }

    QTemporaryDir folder;
    qint64 now = 0;
};

TEST_F(JournalRetentionTest, OpeningDeletesRowsOlderThanTheDaysKept)
{
    struct Case {
        int keepDays;
        QStringList kept;
    };
    const Case cases[] = {
        { 90, { "day 15", "day 100" } },
        { 30, { "day 100" } },
        { 0, { "day 1", "day 10", "day 15", "day 100" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDays);
        QFile::remove(folder.filePath("journal.sqlite"));
        auto journal = open(0);
        recordOn(*journal, 1, "day 1");
        recordOn(*journal, 10, "day 10");
        recordOn(*journal, 15, "day 15");
        recordOn(*journal, 100, "day 100");
        journal.reset();
        // Day 104 at noon: day 10 is older than 90 days, day 15 is not.
        now = 104 * kDayMs + kDayMs / 2;
        journal = open(c.keepDays);
        EXPECT_EQ(ordersKept(*journal), c.kept);
    }
}

TEST_F(JournalRetentionTest, RunningProgramDeletesOnceADay)
{
    auto journal = open(2);
    recordOn(*journal, 0, "first");
    now = kDayMs + kDayMs / 2; // a day and a half after opening: a purge, which finds nothing old
    journal->start(QString(), "second", "/kovra/pay/", "{}");

    now = 2 * kDayMs + kDayMs / 5; // "first" is over two days old, the last purge not a day ago
    EXPECT_EQ(ordersKept(*journal), QStringList({ "first", "second" }));
    now = 2 * kDayMs + kDayMs * 3 / 5; // a day after the last purge
    EXPECT_EQ(ordersKept(*journal), QStringList({ "second" }));
}

TEST_F(JournalRetentionTest, RunningRowsAreNeverDeleted)
{
    auto journal = open(1);
    now = 0;
    const auto running = journal->start("still running", QString(), "/p/", "{}");
    now = 10 * kDayMs;
    journal->newest(0);
    EXPECT_EQ(journal->byKey("still running")->size(), 1);
    journal->finish(running.id, 0, "late answer");
    EXPECT_EQ(journal->byKey("still running")->first().answer, "late answer");
}

TEST(JournalDays, ComesFromSectionSysOfTheSettingsFile)
{
    struct Case {
        const char* content; // null: no file at all
        int days;
    };
    const Case cases[] = {
        { nullptr, kDefaultJournalDays },
        { "[SYS]\nsavelog=true\n", kDefaultJournalDays },
        { "[SYS]\nJournalDays=30\n", 30 },
        { "[SYS]\nJournalDays=0\n", 0 },
        { "[SYS]\nJournalDays=-5\n", 0 },
        { "[SYS]\nJournalDays=many\n", 0 },
        { "[HTTP_INFO]\nJournalDays=7\n", kDefaultJournalDays },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("server.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        QFile::remove(path);
        if (c.content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        EXPECT_EQ(journalDaysIn(path), c.days);
    }
}

} // namespace
