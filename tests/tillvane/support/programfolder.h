#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A private folder for the code under test, removed when the helper goes: a
// program folder for a V2 service (CommunicationConfig.ini, the payment
// library, "logs/"), or a folder beside the test program for settings files
// that the code under test names relative to the program's directory
// ("./<folder>/x.ini").
class ProgramFolder
{
public:
    enum class Place { SystemTemp, BesideTestProgram };

    // A new folder in place, its name starting with namePrefix.
    explicit ProgramFolder(
        Place place = Place::SystemTemp, const QString& namePrefix = QStringLiteral("tillvane-test"));

    bool isValid() const;
    QString path() const;
    QString filePath(const QString& fileName) const;
    // The name by which the code under test finds fileName in this folder,
    // relative to the test program's directory.
    QString relativeName(const QString& fileName) const;
    // Any path as a "./" name relative to the test program's directory.
    static QString programRelativeName(const QString& absolutePath);

    void writeFile(const QString& fileName, const QByteArray& content) const;
    QByteArray readFile(const QString& fileName) const;

    // Writes section "POS_INFO" of CommunicationConfig.ini with these keys.
    void writeCommunicationConfig(const QMap<QString, QString>& keys) const;
    // Copies a library file to relativeName (folders created); its full path.
    QString installLibrary(const QString& sourcePath, const QString& relativeName) const;
    // The terminal library's settings file beside the library at relativeDir,
    // pointing at a terminal on 127.0.0.1:port.
    void writeTerminalSettings(const QString& relativeDir, int port, int timeoutSeconds) const;

private:
    QTemporaryDir m_dir;
};
