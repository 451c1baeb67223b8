#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps the files it writes. The settings folder holds the
// INI files, the payment library's settings file and the journal; the log
// folder holds the program's and the library's daily logs.
//
// The rule: when the program's folder can be written, everything stays beside
// the program ("<program>/", "<program>/logs"). When it cannot (installed
// under /usr, a read-only mount, another user's folder), the files go to the
// user's folders of the XDG base directory rules:
// "$XDG_CONFIG_HOME/tillvane" and "$XDG_STATE_HOME/tillvane/logs", with
// ~/.config and ~/.local/state when those variables are unset or not absolute.
class FileLocations
{
public:
    // Everything beside the program in programDir.
    static FileLocations besideProgram(const QString& programDir);
    // The user's folders, taken from environment.
    static FileLocations userFolders(const QString& programDir, const QProcessEnvironment& environment);
    // The rule above, for a program folder that can or cannot be written.
    static FileLocations choose(
        const QString& programDir, bool programDirWritable, const QProcessEnvironment& environment);

    // The locations of this process: decided on first use from the program's
    // folder and the environment, then kept. Needs the application object.
    static const FileLocations& current();

    // Whether the program may write into dir: the folder exists and is
    // writable for this user, and it is not part of /usr, which a system
    // keeps read-only even where root could write it.
    static bool isWritableProgramFolder(const QString& dir);

    QString programDirectory() const { return m_programDir; }
    QString settingsDirectory() const { return m_settingsDir; }
    QString logDirectory() const { return m_logDir; }
    bool isBesideProgram() const { return m_settingsDir == m_programDir; }

    // settingsDirectory() + "/" + name.
    QString settingsFile(const QString& name) const;

    // Creates the user's folders (owner-only) when they are the ones in use;
    // false when one of them cannot be created.
    bool createUserFolders() const;

private:
    FileLocations(const QString& programDir, const QString& settingsDir, const QString& logDir);

    QString m_programDir;
    QString m_settingsDir;
    QString m_logDir;
};
