/*
 * Wraps a QTemporaryDir made either beside the test executable or in the system temp folder, named
 * by a prefix plus a random suffix and removed with the object. It writes the files a program
 * folder uses: CommunicationConfig.ini, a copied library, and the terminal library's JSON
 * settings. relativeName and programRelativeName turn paths into "./" names relative to the
 * executable's folder.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QString parentOf(ProgramFolder::Place place)
{
    return place == ProgramFolder::Place::BesideTestProgram ? QCoreApplication::applicationDirPath()
                                                            : QDir::tempPath();
}

} // namespace

// QTemporaryDir replaces the trailing XXXXXX, so "tillvane-test-XXXXXX" becomes "tillvane-test-"
// followed by a random suffix.
ProgramFolder::ProgramFolder(Place place, const QString& namePrefix)
    : m_dir(QDir(parentOf(place)).filePath(namePrefix + QStringLiteral("-XXXXXX")))
{
}

bool ProgramFolder::isValid() const
{
    return m_dir.isValid();
}

QString ProgramFolder::path() const
{
    return m_dir.path();
}

QString ProgramFolder::filePath(const QString& fileName) const
{
    // cleanPath resolves ".." and doubled separators, so "a/../b.ini" becomes <dir>/b.ini.
    return QDir::cleanPath(m_dir.filePath(fileName));
}

QString ProgramFolder::relativeName(const QString& fileName) const
{
    return programRelativeName(filePath(fileName));
}

QString ProgramFolder::programRelativeName(const QString& absolutePath)
{
    // For example, with the executable in /x/bin, /x/bin/f/a.ini gives "./f/a.ini", and /tmp/f
    // gives "./../../tmp/f".
    return QStringLiteral("./") + QDir(QCoreApplication::applicationDirPath()).relativeFilePath(absolutePath);
}

void ProgramFolder::writeFile(const QString& fileName, const QByteArray& content) const
{
    QFile file(filePath(fileName));
    // A file that cannot be opened is skipped with no report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray ProgramFolder::readFile(const QString& fileName) const
{
    QFile file(filePath(fileName));
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramFolder::writeCommunicationConfig(const QMap<QString, QString>& keys) const
{
    QByteArray content = "[POS_INFO]\n";
    // QMap yields its keys in sorted order, and the values are written as given, without quoting.
    for (auto key = keys.cbegin(); key != keys.cend(); ++key)
        content += key.key().toUtf8() + '=' + key.value().toUtf8() + '\n';
    writeFile(QStringLiteral("CommunicationConfig.ini"), content);
}

QString ProgramFolder::installLibrary(const QString& sourcePath, const QString& relativeName) const
{
    const QString target = filePath(relativeName);
    // Parent folders of a nested relativeName are created first. The target's path is returned
    // whether or not the copy succeeded, and QFile::copy leaves an existing target in place.
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(sourcePath, target);
    return target;
}

void ProgramFolder::writeTerminalSettings(const QString& relativeDir, int port, int timeoutSeconds) const
{
    writeFile(relativeDir + QStringLiteral("/zelkamissetting.json"),
        QStringLiteral(R"({"mode":"ETH","hostip":"127.0.0.1","port":%1,"timeout":%2})")
            .arg(port)
            .arg(timeoutSeconds)
            .toUtf8());
}
