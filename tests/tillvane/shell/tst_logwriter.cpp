/*
 * Exercises LogWriter, which takes three callables: whether logging is on, the folder to write
 * into, and the current time. It appends one CRLF-ended line per message to a day file
 * log_<yyyyMMdd>.log in that folder. The fixture points the callables at its own members, so a
 * test can switch logging off or move the clock between writes. The tests pin down several
 * behaviours: the line layout for each message type, UTF-8 output, the change of file at midnight,
 * which folders get created, the fallback to standard error, re-entry through LogWriterHandler,
 * and whole lines under concurrent writers.
 */
#include "logwriter.h"
#include "logwriterhandler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>

#include <memory>
#include <vector>

namespace
{

const QMessageLogContext kNoContext;

class LogWriterTest : public ::testing::Test
{
protected:
    QString logDirectory() const { return m_dir.filePath(QStringLiteral("logs")); }

    // Returns an empty array when the day file does not exist, so a missing file and an empty one
    // compare alike.
    QByteArray logFile(const QString& day) const
    {
        QFile file(logDirectory() + QStringLiteral("/log_") + day + QStringLiteral(".log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    bool m_on = true;
    // The milliseconds part checks that the time is printed with a three-digit fraction.
    QDateTime m_now { QDate(2020, 7, 28), QTime(12, 32, 40, 123) };
    // Declared last so the members its lambdas read already exist. The lambdas read m_on, m_dir
    // and m_now at each write, so changes a test makes later still take effect.
    LogWriter m_writer { [this] { return m_on; }, [this] { return logDirectory(); },
        [this] { return m_now; } };
};

struct LevelCase {
    const char* name;
    QtMsgType type;
    const char* expectedLine;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogWriterLevelTest : public LogWriterTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(LogWriterLevelTest, WritesOneCrLfLineWithTheLevelText)
{
    m_writer.write(GetParam().type, kNoContext, QStringLiteral("listen on  8888"));

    EXPECT_EQ(logFile(QStringLiteral("20200728")), QByteArray(GetParam().expectedLine) + "\r\n");
}

// The level text differs by type. Debug and Critical are followed by " : ", Warning by ":" with no
// space after it, Fatal by a space with no colon, and Info has no level text at all. The double
// space belongs to the message itself.
INSTANTIATE_TEST_SUITE_P(EveryMessageType, LogWriterLevelTest,
    ::testing::Values(LevelCase { "Debug", QtDebugMsg, "[]:0_20200728 12:32:40.123_Debug : listen on  8888" },
        LevelCase { "Warning", QtWarningMsg, "[]:0_20200728 12:32:40.123_Warning :listen on  8888" },
        LevelCase { "Critical", QtCriticalMsg, "[]:0_20200728 12:32:40.123_Critical : listen on  8888" },
        LevelCase { "Fatal", QtFatalMsg, "[]:0_20200728 12:32:40.123_Fatal listen on  8888" },
        LevelCase { "Info", QtInfoMsg, "[]:0_20200728 12:32:40.123_listen on  8888" }),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(LogWriterTest, NamesTheSourceFileAndLineOfTheMessage)
{
    // The context's file and line fill the bracketed prefix. The function and category names do
    // not appear in the line.
    const QMessageLogContext context("src/payment.cpp", 42, "pay()", "default");
    m_writer.write(QtWarningMsg, context, QStringLiteral("no terminal"));

    EXPECT_EQ(logFile(QStringLiteral("20200728")),
        QByteArray("[src/payment.cpp]:42_20200728 12:32:40.123_Warning :no terminal\r\n"));
}

TEST_F(LogWriterTest, KeepsPlaceholdersInTheMessageUnchanged)
{
    // The expected line shows the percent sequences left exactly as written, not substituted.
    m_writer.write(QtDebugMsg, kNoContext, QStringLiteral("GET /kovra?a=%3A%1%4&b=%2"));

    EXPECT_EQ(logFile(QStringLiteral("20200728")),
        QByteArray("[]:0_20200728 12:32:40.123_Debug : GET /kovra?a=%3A%1%4&b=%2\r\n"));
}

TEST_F(LogWriterTest, AppendsToTheDayFileAndStartsANewOneAtMidnight)
{
    // One millisecond before midnight and then exactly midnight: each line goes to the file of its
    // own timestamp's date.
    m_now = QDateTime(QDate(2020, 7, 28), QTime(23, 59, 59, 999));
    m_writer.write(QtDebugMsg, kNoContext, QStringLiteral("first"));
    m_writer.write(QtDebugMsg, kNoContext, QStringLiteral("second"));
    m_now = QDateTime(QDate(2020, 7, 29), QTime(0, 0, 0, 0));
    m_writer.write(QtDebugMsg, kNoContext, QStringLiteral("third"));

    EXPECT_EQ(logFile(QStringLiteral("20200728")),
        QByteArray("[]:0_20200728 23:59:59.999_Debug : first\r\n"
                   "[]:0_20200728 23:59:59.999_Debug : second\r\n"));
    EXPECT_EQ(
        logFile(QStringLiteral("20200729")), QByteArray("[]:0_20200729 00:00:00.000_Debug : third\r\n"));
}

TEST_F(LogWriterTest, WritesUtf8WhateverTheLocaleCodec)
{
    QTextCodec* const localeCodec = QTextCodec::codecForLocale();
    // A Latin-1 locale codec cannot encode the Chinese characters, so the expected UTF-8 bytes
    // show the writer ignores the locale codec. The old codec is restored before asserting, so a
    // failure cannot carry it into later tests.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    m_writer.write(QtDebugMsg, kNoContext, QStringLiteral("签到成功 café"));
    QTextCodec::setCodecForLocale(localeCodec);

    EXPECT_EQ(logFile(QStringLiteral("20200728")),
        QByteArray("[]:0_20200728 12:32:40.123_Debug : ") + QStringLiteral("签到成功 café").toUtf8()
            + "\r\n");
}

TEST_F(LogWriterTest, WritesNothingAndCreatesNoFolderWhileSwitchedOff)
{
    m_on = false;
    m_writer.write(QtWarningMsg, kNoContext, QStringLiteral("dropped"));

    // The switch is consulted before the folder is touched, so not even the logs folder is
    // created.
    EXPECT_FALSE(QDir(logDirectory()).exists());
}

// Only the last folder level is created. While its parent is missing the line is lost and nothing
// is made. Once the parent exists, the same writer creates the logs folder and writes.
TEST(LogWriterFolder, CreatesOneMissingLevelOnlyAndDropsTheLineOtherwise)
{
    QTemporaryDir base;
    const QString nested = base.filePath(QStringLiteral("program/logs"));
    LogWriter writer { [] { return true; }, [&nested] { return nested; },
        [] { return QDateTime(QDate(2020, 7, 28), QTime(12, 0)); } };

    writer.write(QtDebugMsg, kNoContext, QStringLiteral("lost"));
    EXPECT_FALSE(QDir(base.filePath(QStringLiteral("program"))).exists());

    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("program")));
    writer.write(QtDebugMsg, kNoContext, QStringLiteral("kept"));
    QFile file(nested + QStringLiteral("/log_20200728.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[]:0_20200728 12:00:00.000_Debug : kept\r\n"));
}

TEST(LogWriterFolder, ANewFolderTakesTheNextLineTheSameDay)
{
    QTemporaryDir base;
    QString folder = base.filePath(QStringLiteral("first"));
    LogWriter writer { [] { return true; }, [&folder] { return folder; },
        [] { return QDateTime(QDate(2020, 7, 28), QTime(12, 0)); } };

    writer.write(QtDebugMsg, kNoContext, QStringLiteral("one"));
    // The folder callable is asked again for every line, so a new answer redirects the next line
    // within the same day.
    folder = base.filePath(QStringLiteral("second"));
    writer.write(QtDebugMsg, kNoContext, QStringLiteral("two"));

    for (const auto& [name, line] : { std::pair { "first", "one" }, std::pair { "second", "two" } }) {
        QFile file(base.filePath(QLatin1String(name)) + QStringLiteral("/log_20200728.log"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray("[]:0_20200728 12:00:00.000_Debug : ") + line + "\r\n");
    }
}

TEST(LogWriterFolder, AWarningTheFileCannotTakeGoesToStandardErrorADebugLineDoesNot)
{
    QTemporaryDir base;
    const QString unreachable = base.filePath(QStringLiteral("missing/logs"));
    LogWriter writer { [] { return true; }, [&unreachable] { return unreachable; },
        [] { return QDateTime(QDate(2020, 7, 28), QTime(12, 0)); } };

    // When the file cannot be opened, warning and critical lines are echoed to standard error,
    // while debug and info lines are dropped silently.
    for (const QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg }) {
        ::testing::internal::CaptureStderr();
        writer.write(type, kNoContext, QStringLiteral("settings not saved"));
        const std::string seen = ::testing::internal::GetCapturedStderr();
        const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
        EXPECT_EQ(seen.find("settings not saved") != std::string::npos, warning) << type << ": " << seen;
    }
}

TEST_F(LogWriterTest, MessageRaisedWhileWritingDoesNotWaitForItself)
{
    bool raised = false;
    // The folder callable raises a warning during the first write. With the handler installed,
    // that warning re-enters this same writer.
    LogWriter writer([] { return true; },
        [&] {
            if (!raised) {
                raised = true;
                qWarning("raised inside the writer");
            }
            return logDirectory();
        },
        [this] { return m_now; });
    // Routes Qt's qDebug and qWarning messages to the writer for as long as the handler lives.
    const LogWriterHandler handler(writer);

    qDebug("outer");

    EXPECT_TRUE(raised);
    // A single CRLF shows the nested warning was not written, and the call returning at all shows
    // the writer did not block on itself.
    EXPECT_EQ(logFile(QStringLiteral("20200728")).count("\r\n"), 1);
    EXPECT_TRUE(logFile(QStringLiteral("20200728")).endsWith("_Debug : outer\r\n"));
}

TEST_F(LogWriterTest, LinesOfSeveralThreadsNeverInterleave)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 250;
    // 200 characters of padding make each write long enough that interleaved output would show up
    // as a broken line.
    const QString padding(200, QLatin1Char('x'));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([this, t, &padding] {
            for (int i = 0; i < kLinesEach; ++i)
                m_writer.write(
                    QtDebugMsg, kNoContext, QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + padding);
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(60000));

    const QString content = QString::fromUtf8(logFile(QStringLiteral("20200728")));
    ASSERT_TRUE(content.endsWith(QStringLiteral("\r\n")));
    // Dropping the final CRLF before splitting avoids an empty last piece. The remaining 4 x 250 =
    // 1000 pieces must each match the full layout.
    const QStringList lines = content.left(content.size() - 2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), kThreads * kLinesEach);
    const QRegularExpression wholeLine(
        QStringLiteral("^\\[\\]:0_20200728 12:32:40\\.123_Debug : thread \\d line \\d+ x{200}$"));
    for (const QString& line : lines)
        ASSERT_TRUE(wholeLine.match(line).hasMatch()) << line.toStdString();
}

} // namespace
