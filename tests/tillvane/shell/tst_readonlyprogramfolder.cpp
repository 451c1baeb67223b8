// The program run from a folder it cannot write, as an installed program is:
// its settings go to $XDG_CONFIG_HOME/tillvane, its log to
// $XDG_STATE_HOME/tillvane/logs, the log says so first, and the second start
// finds the settings the first one saved. Run as an unprivileged user when the
// test runs as root, for whom no folder is unwritable.
#include "dialogfixture.h"
#include "loopbackclient.h"
#include "programprocess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

TEST(ReadOnlyProgramFolder, SettingsAndLogsGoToTheUserFoldersAndTheSecondStartIsNoFirstRun)
{
    ProgramProcess program(true);
    ASSERT_TRUE(program.isValid());
    program.makeProgramDirReadOnly();
    program.setVariable("QT_QPA_PLATFORM", "offscreen");
    const QString settingsDir = program.configDir() + "/tillvane";
    const QString logDir = program.stateDir() + "/tillvane/logs";
    const quint16 port = DialogFixture::freePort();
    program.writeFile(
        settingsDir + "/server.ini", QStringLiteral("[HTTP_INFO]\nPort=%1\n").arg(port).toUtf8());

    // First run: no CommunicationConfig.ini yet, so the window shows and
    // nothing listens; ending it saves both files.
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(program.configDir() + "/autostart/tillvane.desktop"); }, 10000))
        << program.standardError().toStdString();
    EXPECT_NE(loopbackGetBody(port), "hello world.");
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_EQ(program.exitCode(), 0) << program.standardError().toStdString();
    EXPECT_TRUE(QFile::exists(settingsDir + "/CommunicationConfig.ini"));

    // Second run: both files found, so it listens at once.
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000))
        << program.standardError().toStdString();
    ASSERT_TRUE(program.signal(SIGTERM));
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_EQ(
        QDir(program.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(),
        "libzelkamisdll.so tillvane")
        << "nothing written beside the program";
    const QString log = QString::fromUtf8(ProgramProcess::readAll(logDir, "log_*.log"));
    const QStringList lines = log.split("\r\n");
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(
        lines.at(0).endsWith(QStringLiteral("settings folder: %1 (the program's folder %2 cannot be written)")
                                 .arg(settingsDir, program.programDir())))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("log folder: " + logDir)) << lines.at(1).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("listen on  %1").arg(port)));
    EXPECT_TRUE(ProgramProcess::readAll(logDir, "dllLog*.txt").size() > 0) << "the library logs there too";
}
