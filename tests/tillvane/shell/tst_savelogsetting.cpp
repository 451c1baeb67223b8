/*
 * Covers SaveLogSetting, the savelog switch in the SYS section of an ini file, and how it gates
 * logging. Loading treats a missing file or key as on. setsaveLogFlag changes the running value,
 * writes it back only when the file exists, and reports itself in debug lines that LogCapture
 * collects. The last tests wire the switch into a LogWriter and into the programLog category. They
 * show that switching on makes its own messages the first lines of the log, and that messages are
 * not even composed while logging is off.
 */
#include "logcapture.h"
#include "logwriter.h"
#include "logwriterhandler.h"
#include "programlog.h"
#include "savelogsetting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace
{

class SaveLogSettingTest : public ::testing::Test
{
protected:
    QString iniPath() const { return m_dir.filePath(QStringLiteral("server.ini")); }

    void writeIni(const QByteArray& content) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

struct SwitchCase {
    const char* name;
    const char* iniContent; // nullptr: no file
    bool expectedOn;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveLogSettingLoadTest : public SaveLogSettingTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(SaveLogSettingLoadTest, ReadsTheSwitchFromTheFile)
{
    if (GetParam().iniContent)
        writeIni(GetParam().iniContent);

    EXPECT_EQ(SaveLogSetting(iniPath()).saveLog(), GetParam().expectedOn);
}

INSTANTIATE_TEST_SUITE_P(IniContents, SaveLogSettingLoadTest,
    ::testing::Values(SwitchCase { "NoFile", nullptr, true },
        SwitchCase { "NoKey", "[HTTP_INFO]\nPort=9000\n", true },
        SwitchCase { "Off", "[SYS]\nsavelog=false\n", false },
        SwitchCase { "On", "[SYS]\nsavelog=true\n", true }),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(SaveLogSettingTest, SwitchingKeepsTheChoiceInAnExistingFile)
{
    writeIni("[HTTP_INFO]\nPort=9000\n");
    SaveLogSetting setting(iniPath());
    // Capture starts after the setting is constructed, so the lists below hold only what the
    // switch call emits.
    const LogCapture messages;

    setting.setsaveLogFlag(false);

    EXPECT_FALSE(setting.saveLog());
    EXPECT_FALSE(SaveLogSetting(iniPath()).saveLog());
    // Other keys in the file survive the write-back.
    EXPECT_EQ(
        QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("HTTP_INFO/Port")).toInt(), 9000);
    // With a file present the switch emits two debug lines: one for the new value and one after
    // writing it. Without a file only the first appears, as the next test shows.
    EXPECT_EQ(messages.linesOf(QtDebugMsg),
        QStringList(
            { QStringLiteral("setsaveLogFlag: false"), QStringLiteral("setsaveLogFlag: over-> false") }));
}

TEST_F(SaveLogSettingTest, SwitchingWithoutAFileChangesOnlyTheRunningProcess)
{
    SaveLogSetting setting(iniPath());
    const LogCapture messages;

    setting.setsaveLogFlag(false);

    EXPECT_FALSE(setting.saveLog());
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(messages.linesOf(QtDebugMsg), QStringList(QStringLiteral("setsaveLogFlag: false")));
}

TEST_F(SaveLogSettingTest, SwitchingOnIsTheFirstLineOfALogThatWasOff)
{
    writeIni("[SYS]\nsavelog=false\n");
    SaveLogSetting setting(iniPath());
    const QString logDirectory = m_dir.filePath(QStringLiteral("logs"));
    LogWriter writer([&setting] { return setting.saveLog(); }, [&logDirectory] { return logDirectory; },
        [] { return QDateTime(QDate(2020, 7, 28), QTime(12, 32, 40, 123)); });
    const LogWriterHandler handler(writer);

    qDebug("while off");
    EXPECT_FALSE(QDir(logDirectory).exists());

    // Each switch logs after its value has changed. So switching on logs both of its lines, while
    // switching off and "off again" arrive with logging already off and are dropped.
    setting.setsaveLogFlag(true);
    setting.setsaveLogFlag(false);
    qDebug("off again");

    QFile log(logDirectory + QStringLiteral("/log_20200728.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    // Three pieces, because the final CRLF leaves an empty last piece, which is checked below.
    ASSERT_EQ(lines.size(), 3);
    // The prefix accepts any source file and line, since those come from wherever the switch logs.
    const QRegularExpression prefix(QStringLiteral("^\\[.*\\]:\\d+_20200728 12:32:40\\.123_Debug : "));
    EXPECT_EQ(lines[0].section(prefix, 1), QStringLiteral("setsaveLogFlag: true"));
    EXPECT_EQ(lines[1].section(prefix, 1), QStringLiteral("setsaveLogFlag: over-> true"));
    EXPECT_EQ(lines[2], QString());
}

// Counts how often the log composed it into a message.
struct ComposedCount {
    int* count;
};

// Streaming the item bumps the counter, so the count shows whether a message was composed at all.
QDebug operator<<(QDebug debug, const ComposedCount& item)
{
    ++*item.count;
    return debug << "composed";
}

TEST(ProgramLog, MessagesAreNotComposedWhileTheProcessLogIsOff)
{
    int composed = 0;
    const LogCapture messages;
    // The process-wide instance is used, and the test ends with it switched back on.
    SaveLogSetting::instance().setsaveLogFlag(false);
    qCDebug(programLog) << ComposedCount { &composed };
    qCDebug(programLog) << ComposedCount { &composed };
    // Still zero after two statements, because the category's debug output is disabled while the
    // switch is off, so the stream operators never run.
    EXPECT_EQ(composed, 0);

    SaveLogSetting::instance().setsaveLogFlag(true);
    qCDebug(programLog) << ComposedCount { &composed };
    EXPECT_EQ(composed, 1);
    // Only the one message composed while on reaches the capture.
    EXPECT_EQ(messages.linesOf(QtDebugMsg).filter(QStringLiteral("composed")),
        QStringList(QStringLiteral("composed")));
}

} // namespace
