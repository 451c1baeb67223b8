/*
 * Decides where settings and logs go. choose picks besideProgram when the program folder is
 * writable and userFolders otherwise. current makes that choice once, from the application's
 * folder and the system environment. createUserFolders then makes the user folders owner-only, and
 * does nothing when settings stay beside the program.
 */
#include "filelocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

const QString kFolderName = QStringLiteral("tillvane");

// An XDG variable counts only when it holds an absolute path.
QString baseDirectory(
    const QProcessEnvironment& environment, const QString& variable, const QString& fallback)
{
    // A relative or empty value falls back to HOME, or Qt's home path when HOME is unset, plus
    // fallback; XDG_CONFIG_HOME=config with HOME=/home/u gives /home/u/.config.
    const QString value = environment.value(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(
        environment.value(QStringLiteral("HOME"), QDir::homePath()) + QLatin1Char('/') + fallback);
}

bool createOwnerOnly(const QString& dir)
{
    // An existing folder is accepted as it is, its permissions untouched; only a folder made here
    // is set to owner read, write and search.
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

FileLocations::FileLocations(const QString& programDir, const QString& settingsDir, const QString& logDir)
    : m_programDir(programDir)
    , m_settingsDir(settingsDir)
    , m_logDir(logDir)
{
}

FileLocations FileLocations::besideProgram(const QString& programDir)
{
    return FileLocations(programDir, programDir, programDir + QStringLiteral("/logs"));
}

FileLocations FileLocations::userFolders(const QString& programDir, const QProcessEnvironment& environment)
{
    const QString config
        = baseDirectory(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config"));
    const QString state
        = baseDirectory(environment, QStringLiteral("XDG_STATE_HOME"), QStringLiteral(".local/state"));
    return FileLocations(programDir, config + QLatin1Char('/') + kFolderName,
        state + QLatin1Char('/') + kFolderName + QStringLiteral("/logs"));
}

FileLocations FileLocations::choose(
    const QString& programDir, bool programDirWritable, const QProcessEnvironment& environment)
{
    return programDirWritable ? besideProgram(programDir) : userFolders(programDir, environment);
}

const FileLocations& FileLocations::current()
{
    // Initialized on the first call only, so later changes to the environment or to folder
    // permissions do not move the files.
    static const FileLocations locations = [] {
        const QString programDir = QCoreApplication::applicationDirPath();
        return choose(
            programDir, isWritableProgramFolder(programDir), QProcessEnvironment::systemEnvironment());
    }();
    return locations;
}

bool FileLocations::isWritableProgramFolder(const QString& dir)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // The path is made absolute and cleaned first, so a relative path or /usr/../usr/bin still
    // counts as /usr, while /usrlocal does not.
    if (clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/")))
        return false;
    const QFileInfo info(clean);
    return info.isDir() && info.isWritable();
}

QString FileLocations::settingsFile(const QString& name) const
{
    return m_settingsDir + QLatin1Char('/') + name;
}

bool FileLocations::createUserFolders() const
{
    if (isBesideProgram())
        return true;
    // The log folder's parent is the program's own folder of the state tree.
    const bool settings = createOwnerOnly(m_settingsDir);
    // The parent is created on its own before logs so that both levels get owner-only permissions;
    // mkpath on logs alone would leave the parent without them.
    const bool logs = createOwnerOnly(QFileInfo(m_logDir).path()) && createOwnerOnly(m_logDir);
    return settings && logs;
}
