// The program itself, started from a private copy: the first run shows its
// window and registers autostart, later runs listen at once, and SIGTERM or
// SIGINT end it with both settings files written. Started at login (from the
// home folder) it reads its settings beside itself, and the autostart entry
// follows the saved switch at every start.
#include "dialogfixture.h"
#include "loopbackclient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{

// Each test gets two fresh temporary folders and one process handle. The first folder holds a copy
// of the program and its settings files, and the second is given to the program as XDG_RUNTIME_DIR
// and TMPDIR. The tests end the program with signals, and TearDown kills it only when a test
// stopped before doing so.
class ProgramCopy : public ::testing::Test
{
protected:
    // The built program is found two levels above the test binary's folder, under bin. A failed
    // copy stops the test, because every start runs path("tillvane").
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(runtime.isValid());
        const QString built = QCoreApplication::applicationDirPath() + "/../../bin/tillvane";
        ASSERT_TRUE(QFile::copy(built, path("tillvane"))) << "the program is built into build/bin";
    }

    // A test that failed before endWith leaves the program running, and it is killed here, waiting
    // up to 5 s, before the fixture's temporary folders are removed.
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // For example, path("config") gives <folder>/config.
    QString path(const QString& name) const { return folder.path() + '/' + name; }

    // Starts the copy with workingDirectory (by default its own folder) as
    // its working directory and home folder.
    void start(const QString& workingDirectory = QString()) { startAs(program, workingDirectory); }

    // The process is a parameter so that a second instance can be started beside program. The
    // offscreen platform lets the window be built without a display.
    void startAs(QProcess& process, const QString& workingDirectory = QString())
    {
        const QString home = workingDirectory.isEmpty() ? folder.path() : workingDirectory;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home);
        // XDG_CONFIG_HOME stays <folder>/config whatever home is chosen, so autostartEntry finds
        // the entry even when the program runs from another home folder.
        environment.insert("XDG_CONFIG_HOME", path("config"));
        // The one-per-folder lock and socket, and Qt's own runtime files,
        // apart from other tests'.
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("TMPDIR", runtime.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home);
        // The program's standard error goes straight to the test's output.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(path("tillvane"), QStringList());
        // A failed assertion here only leaves this helper, so the calling test goes on with a
        // process that did not start.
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Sends the signal to the program's own process id and waits for its end.
    void endWith(int signal)
    {
        // An exit status of NormalExit with code 0 means the program handled the signal and ended
        // by itself; being killed by the signal would report CrashExit.
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The entry lies under the XDG_CONFIG_HOME that startAs sets.
    QString autostartEntry() const { return path("config/autostart/tillvane.desktop"); }

    // This joins the text of every file in <folder>/logs, skipping any file it cannot open. It
    // returns an empty string when there is no logs folder.
    QString logText() const
    {
        QDir logs(path("logs"));
        QString log;
        for (const QString& name : logs.entryList(QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                log += QString::fromUtf8(file.readAll());
        }
        return log;
    }

    // The folder holds the program copy, its settings files, config/ and logs/.
    QTemporaryDir folder;
    // This folder is given to the program as XDG_RUNTIME_DIR and TMPDIR.
    QTemporaryDir runtime;
    QProcess program;
};

// Every file and folder under dir with its size and modification time, but
// for the log folder, which the running program writes to at any time.
QStringList treeState(const QString& dir)
{
    // Each line reads "<path> <size> <ms>", where a folder's size is written as -1, so a change in
    // only a modification time still makes two snapshots differ.
    QStringList state;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.filePath().startsWith(dir + "/logs"))
            continue;
        state << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.isDir() ? -1 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the comparison independent of the order in which the iterator visits entries.
    state.sort();
    return state;
}

} // namespace

TEST_F(ProgramCopy, FirstRunShowsTheWindowAndLaterRunsListenAtOnce)
{
    // The port is written before the first start, so a first run that listened would answer on it.
    const quint16 port = DialogFixture::freePort();
    QSettings(path("server.ini"), QSettings::IniFormat).setValue("HTTP_INFO/Port", port);

    start();
    // The wait for the entry also gives the program time to come up before the port is probed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(autostartEntry()); }, 10000));
    // loopbackGetBody returns an empty body when the connection is refused.
    EXPECT_EQ(loopbackGetBody(port), QByteArray()) << "the first run does not listen";
    endWith(SIGTERM);
    EXPECT_TRUE(QFile::exists(path("CommunicationConfig.ini"))) << "written when the window was destroyed";

    // The entry is removed first, so finding it after the second run shows that the start wrote it
    // again.
    QFile::remove(autostartEntry());
    start();
    // The second run finds the CommunicationConfig.ini left by the first run and serves at once.
    EXPECT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000));
    endWith(SIGINT);
    EXPECT_TRUE(QFile::exists(autostartEntry()))
        << "the checked start-with-system box writes it at every start";

    const QString log = logText();
    EXPECT_TRUE(log.contains("main thread: "));
    EXPECT_TRUE(log.contains(QStringLiteral("listen on  %1").arg(port)));
}

TEST_F(ProgramCopy, StartedFromTheHomeFolderKeepsToItsOwnFolderAndRemovesAStaleAutostartEntry)
{
    const quint16 port = DialogFixture::freePort();
    {
        // The block ends the QSettings objects, which writes both files before the program starts
        // and reads them.
        QSettings server(path("server.ini"), QSettings::IniFormat);
        server.setValue("HTTP_INFO/Port", port);
        server.setValue("HTTP_INFO/StartWithOS", false);
        server.setValue("SYS/savelog", false);
        QSettings(path("CommunicationConfig.ini"), QSettings::IniFormat)
            .setValue("POS_INFO/CommunityType", 1);
    }
    // A stale entry with a foreign Exec line stands in the place where the program writes its own
    // entry.
    QDir().mkpath(path("config/autostart"));
    QFile stale(autostartEntry());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\nType=Application\nExec=/written/by/an/earlier/run\n");
    stale.close();
    // An empty home folder, used as both working directory and HOME, must still be empty after the
    // run.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    start(home.path());
    EXPECT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000));
    EXPECT_FALSE(QFile::exists(autostartEntry())) << "StartWithOS=false removes an entry left from before";
    endWith(SIGTERM);

    EXPECT_FALSE(QDir(path("logs")).exists()) << "savelog=false beside the program holds";
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "nothing is written into the working directory";
}

TEST_F(ProgramCopy, AutostartEntryStartsTheProgramInItsOwnFolder)
{
    const quint16 port = DialogFixture::freePort();
    QSettings(path("server.ini"), QSettings::IniFormat).setValue("HTTP_INFO/Port", port);
    QSettings(path("CommunicationConfig.ini"), QSettings::IniFormat).setValue("POS_INFO/CommunityType", 1);

    start();
    EXPECT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000));
    endWith(SIGTERM);

    // The desktop entry is read as INI, and its keys sit in the "Desktop Entry" group.
    QSettings entry(autostartEntry(), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Exec").toString(), path("tillvane"));
    EXPECT_EQ(entry.value("Path").toString(), folder.path());
}

TEST_F(ProgramCopy, ASecondStartFromTheSameFolderEndsAtOnceTouchingNoFile)
{
    const quint16 port = DialogFixture::freePort();
    QSettings(path("server.ini"), QSettings::IniFormat).setValue("HTTP_INFO/Port", port);
    QSettings(path("CommunicationConfig.ini"), QSettings::IniFormat).setValue("POS_INFO/CommunityType", 1);
    start();
    ASSERT_TRUE(QTest::qWaitFor([port] { return loopbackGetBody(port) == "hello world."; }, 10000));
    // Both snapshots are taken while the first instance is serving, so anything the second starts
    // write or touch changes a size or a time.
    const QStringList before = treeState(folder.path());
    const QStringList runtimeBefore = treeState(runtime.path());

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The empty string starts the second instance from the program's own folder, as startAs does,
    // and elsewhere.path() starts it from another folder.
    for (const QString& workingDirectory : { QString(), elsewhere.path() }) {
        QProcess second;
        startAs(second, workingDirectory);
        // Each second start has to end by itself within 10 s, since nothing signals it.
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_EQ(treeState(folder.path()), before);
    EXPECT_EQ(treeState(runtime.path()), runtimeBefore);
    EXPECT_EQ(treeState(elsewhere.path()), QStringList());
    EXPECT_EQ(loopbackGetBody(port), "hello world.") << "the first one keeps serving";
    endWith(SIGTERM);
    // A second "main thread: " line would mean a second start wrote to the log.
    EXPECT_EQ(logText().count("main thread: "), 1) << "only the first start logged";
}
