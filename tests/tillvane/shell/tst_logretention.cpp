// Old daily logs of the program and of the payment library are removed after
// "LogDays" days, at once and then once a day, by the dates of an injected clock.
#include "logretention.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A fixed day passed to removeExpired and returned by the injected clock, so the results do not
// depend on when the test runs.
const QDate today(2026, 12, 10);

// Gives each test its own empty temporary folder. create makes empty files in it, and remaining
// lists its files sorted by name so expected lists can be compared as joined strings.
class LogFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void create(const QStringList& names) const
    {
        for (const QString& name : names) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        }
    }
    QStringList remaining() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
};

// Files that are not daily logs of either kind, or whose date is no date.
const QStringList foreignFiles { "log_2026.log", "log_20200101.log.bak", "log_20201301.log",
    "dllLog20200101.log", "notes.txt", "xlog_20200101.log" };

TEST_F(LogFolder, RemovesBothKindsOlderThanTheDaysAndNothingElse)
{
    // 90 days before 2026-12-10 is 2026-09-11: that day is kept, the one before goes.
    create(foreignFiles);
    // Program logs end in .log and library logs in .txt. The library-style name ending in .log
    // among the foreign files is left alone.
    create({ "log_20260910.log", "log_20260911.log", "dllLog20260910.txt", "dllLog20260911.txt",
        "log_20261210.log", "dllLog20261210.txt", "log_20250101.log", "dllLog20191231.txt" });

    // removeExpired returns how many files it removed. Here that is four: the day just before the
    // cutoff and one older file, for each of the two kinds.
    EXPECT_EQ(LogRetention::removeExpired(dir.path(), 90, today), 4);

    QStringList expected = foreignFiles;
    expected << "log_20260911.log"
             << "dllLog20260911.txt"
             << "log_20261210.log"
             << "dllLog20261210.txt";
    expected.sort();
    EXPECT_EQ(remaining().join(' ').toStdString(), expected.join(' ').toStdString());
}

TEST_F(LogFolder, ZeroDaysKeepsEverything)
{
    create({ "log_20000101.log", "dllLog20000101.txt" });
    // Zero days turns removal off rather than removing everything older than today.
    EXPECT_EQ(LogRetention::removeExpired(dir.path(), 0, today), 0);
    EXPECT_EQ(remaining().size(), 2);
}

TEST_F(LogFolder, OneDayKeepsTodayAndYesterday)
{
    create({ "log_20261208.log", "log_20261209.log", "dllLog20261210.txt" });
    // With one day the cutoff is yesterday, so only the file from two days back goes.
    EXPECT_EQ(LogRetention::removeExpired(dir.path(), 1, today), 1);
    EXPECT_EQ(remaining().join(' ').toStdString(), "dllLog20261210.txt log_20261209.log");
}

TEST_F(LogFolder, RunsAtOnceAndAgainOnEachTickByTheClock)
{
    create({ "log_20261101.log", "dllLog20261125.txt", "log_20261210.log" });
    QDate clockDate = today;
    // Constructing it runs a removal at once by the clock's date, so the file more than 20 days
    // old is gone before any tick.
    LogRetention retention(
        dir.path(), 20, [&clockDate] { return clockDate; }, 20);
    EXPECT_EQ(remaining().join(' ').toStdString(), "dllLog20261125.txt log_20261210.log") << "at once";

    clockDate = today.addDays(10); // 2026-12-20: the oldest kept day is now 11-30
    // Polls for up to five seconds for a later tick to apply the moved clock. Ten days on, the
    // library log falls before the 20-day cutoff and is removed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return remaining().size() == 1; }, 5000));
    EXPECT_EQ(remaining().join(' ').toStdString(), "log_20261210.log");
}

struct SettingCase {
    const char* name;
    const char* content; // nullptr: no file at all
    int days;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogDaysSetting : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(LogDaysSetting, ReadFromTheSysSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("server.ini");
    if (GetParam().content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    // daysSetting reads LogDays only from the SYS section of the given ini file.
    EXPECT_EQ(LogRetention::daysSetting(path), GetParam().days);
}

// The value is 90 when the file, the key or the SYS section is missing. A negative value becomes
// 0, and text reads as 0 because its number conversion fails, so both keep every file.
INSTANTIATE_TEST_SUITE_P(Cases, LogDaysSetting,
    ::testing::Values(SettingCase { "NoFile", nullptr, 90 },
        SettingCase { "NoKey", "[SYS]\nsavelog=true\n[HTTP_INFO]\nPort=8888\n", 90 },
        SettingCase { "KeyInAnotherSection", "[HTTP_INFO]\nLogDays=7\n", 90 },
        SettingCase { "Thirty", "[SYS]\nLogDays=30\n", 30 },
        SettingCase { "ZeroKeepsAll", "[SYS]\nLogDays=0\n", 0 },
        SettingCase { "NegativeKeepsAll", "[SYS]\nLogDays=-5\n", 0 },
        SettingCase { "TextIsZeroAsQSettingsReadsIt", "[SYS]\nLogDays=abc\n", 0 }),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

} // namespace
