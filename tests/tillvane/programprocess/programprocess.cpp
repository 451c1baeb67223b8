/*
 * Runs the built program as a separate process from a private temporary folder. The first
 * constructor copies the program and libzelkamisdll.so into that folder, while the second reuses
 * another instance's program folder; both then call prepareHome for the home and runtime folders
 * and the environment. launch is shared by start, which keeps the process in m_process for signal,
 * waitForEnd and exitCode, and by runAnother, which runs a separate process to its end. When
 * asOtherUser is set and the test runs as root, handOver chowns folders and files, and launch goes
 * through setpriv.
 */
#include "programprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace
{

constexpr uid_t kOtherUser = 65534;

// This gives the owner read, write and execute, and group and others read and execute.
const QFileDevice::Permissions kReadableByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

} // namespace

ProgramProcess::ProgramProcess(bool asOtherUser)
    : m_root(QDir::temp().filePath(QStringLiteral("tillvane-program-XXXXXX")))
    , m_asOtherUser(asOtherUser)
    , m_programDir(m_root.filePath(QStringLiteral("program")))
{
    // If the temporary folder could not be made, m_valid stays false and nothing is copied or
    // prepared.
    if (!m_root.isValid())
        return;
    QDir().mkpath(programDir());
    // Both copies must succeed. If the program copy fails, the library copy is skipped.
    m_valid = QFile::copy(QStringLiteral(TILLVANE_PROGRAM), programDir() + QStringLiteral("/tillvane"))
        && QFile::copy(
            QStringLiteral(ZELKAMISDLL_LIBRARY), programDir() + QStringLiteral("/libzelkamisdll.so"));
    prepareHome();
}

ProgramProcess::ProgramProcess(const ProgramProcess& installed, bool asOtherUser)
    : m_root(QDir::temp().filePath(QStringLiteral("tillvane-program-XXXXXX")))
    , m_asOtherUser(asOtherUser)
    , m_programDir(installed.programDir())
{
    if (!m_root.isValid())
        return;
    // Validity follows the installed instance, whose program folder is shared and not owned here.
    m_valid = installed.isValid();
    prepareHome();
}

void ProgramProcess::prepareHome()
{
    // The other user must reach the home folder through the private folder.
    QFile::setPermissions(m_root.path(), kReadableByAll);
    QDir().mkpath(homeDir());
    handOver(homeDir());
    // Private to its user, as a session's runtime folder is.
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(
        runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    handOver(runtimeDir());

    // The environment is copied except for XDG_*, QT_*, DISPLAY and WAYLAND_DISPLAY variables.
    // HOME and three XDG variables then point into this instance's own folders.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (!name.startsWith(QLatin1String("XDG_")) && !name.startsWith(QLatin1String("QT_"))
            && name != QLatin1String("DISPLAY") && name != QLatin1String("WAYLAND_DISPLAY"))
            m_environment.insert(name, QProcessEnvironment::systemEnvironment().value(name));
    }
    m_environment.insert(QStringLiteral("HOME"), homeDir());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), stateDir());
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
}

ProgramProcess::~ProgramProcess()
{
    // A program still running is killed before m_root removes the folders it uses.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Writable again, so the folder can be removed.
    if (m_programDir.startsWith(m_root.path() + QLatin1Char('/')))
        QFile::setPermissions(programDir(), kReadableByAll);
}

QString ProgramProcess::programDir() const
{
    return m_programDir;
}

QString ProgramProcess::homeDir() const
{
    return m_root.filePath(QStringLiteral("home"));
}

QString ProgramProcess::configDir() const
{
    return homeDir() + QStringLiteral("/config");
}

QString ProgramProcess::stateDir() const
{
    return homeDir() + QStringLiteral("/state");
}

QString ProgramProcess::runtimeDir() const
{
    return m_root.filePath(QStringLiteral("runtime"));
}

bool ProgramProcess::runsAsOtherUser() const
{
    // Both conditions are required, because chown and setpriv need root; without root, asOtherUser
    // has no effect.
    return m_asOtherUser && ::geteuid() == 0;
}

void ProgramProcess::handOver(const QString& path) const
{
    if (runsAsOtherUser())
        static_cast<void>(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser));
}

void ProgramProcess::writeFile(const QString& path, const QByteArray& content) const
{
    // Every folder from the home folder down belongs to the program's user.
    const QString parent = QFileInfo(path).path();
    QDir().mkpath(parent);
    // This walks up from the parent folder while the path still starts with homeDir. For
    // home/config/a/f it hands over config and home, then stops at the root folder.
    for (QString dir = parent; dir.startsWith(homeDir()); dir = QFileInfo(dir).path())
        handOver(dir);
    QFile file(path);
    // If the file cannot be opened it is left as it is, but it is still handed over.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    file.close();
    handOver(path);
}

QByteArray ProgramProcess::readAll(const QString& dir, const QString& nameFilter)
{
    QByteArray all;
    // Matching files in all subfolders are read in the iterator's order and joined with no
    // separator.
    QDirIterator files(dir, QStringList { nameFilter }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

void ProgramProcess::makeProgramDirReadOnly()
{
    // Root's folder is not the other user's to write; for anyone else the
    // write bits go.
    if (!runsAsOtherUser())
        QFile::setPermissions(programDir(),
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

void ProgramProcess::setVariable(const QString& name, const QString& value)
{
    m_environment.insert(name, value);
}

void ProgramProcess::launch(QProcess& process, const QStringList& arguments) const
{
    process.setProcessEnvironment(m_environment);
    // Separate channels let waitForEnd collect standard error and standard output apart.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setWorkingDirectory(homeDir());
    const QString program = programDir() + QStringLiteral("/tillvane");
    if (runsAsOtherUser()) {
        // setpriv replaces itself with the program: the same process id.
        process.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=%1").arg(kOtherUser),
                QStringLiteral("--regid=%1").arg(kOtherUser), QStringLiteral("--clear-groups"),
                QStringLiteral("--"), program }
                + arguments);
    } else {
        process.start(program, arguments);
    }
}

bool ProgramProcess::start(const QStringList& arguments)
{
    // Clearing here stops a new start from inheriting output from the previous run, since
    // waitForEnd appends.
    m_standardError.clear();
    m_standardOutput.clear();
    launch(m_process, arguments);
    return m_process.waitForStarted(5000);
}

ProgramProcess::Run ProgramProcess::runAnother(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    launch(process, arguments);
    Run run;
    // The run counts as ended only if the process started within 5 seconds and finished within
    // timeoutMs. Otherwise it is killed and reaped.
    run.ended = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
    if (!run.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The exit code is reported as -1 for a crash or a kill, and as the process's own code
    // otherwise.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = process.readAllStandardError();
    return run;
}

bool ProgramProcess::signal(int number)
{
    // The signal is sent only while the process is running. The result is false if it is not
    // running or if kill fails.
    return m_process.state() == QProcess::Running
        && ::kill(static_cast<pid_t>(m_process.processId()), number) == 0;
}

bool ProgramProcess::waitForEnd(int timeoutMs)
{
    // A process that has already ended counts as ended at once. Its output is collected either
    // way.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_standardError += m_process.readAllStandardError();
    m_standardOutput += m_process.readAllStandardOutput();
    return ended;
}

int ProgramProcess::exitCode() const
{
    return m_process.exitCode();
}

bool ProgramProcess::endedNormally() const
{
    return m_process.exitStatus() == QProcess::NormalExit;
}
