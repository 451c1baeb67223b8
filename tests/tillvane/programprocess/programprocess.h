#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built program run as a process of its own: copied with the payment
// library into "program/" of a private folder, with "home/" as its HOME and
// its XDG folders below that (a runtime folder of its own too, so that
// nothing is left in the shared temporary folder), no display and no Qt
// platform unless the test sets one. With asOtherUser the program runs as the
// unprivileged user 65534 (through setpriv) when the test runs as root, so
// that a folder root owns is really unwritable for it; the home folder then
// belongs to that user.
class ProgramProcess
{
public:
    explicit ProgramProcess(bool asOtherUser = false);
    // Another user of the program that installed holds: a private folder and
    // home of its own, and installed's program folder.
    ProgramProcess(const ProgramProcess& installed, bool asOtherUser);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool isValid() const { return m_valid; }
    QString programDir() const;
    QString homeDir() const;
    QString configDir() const; // $XDG_CONFIG_HOME
    QString stateDir() const; // $XDG_STATE_HOME
    QString runtimeDir() const; // $XDG_RUNTIME_DIR

    // Makes the program's folder unwritable for the program.
    void makeProgramDirReadOnly();

    void setVariable(const QString& name, const QString& value);

    bool start(const QStringList& arguments = {});
    // Another start with the same folders, environment and user, waited for
    // until it ends (at most timeoutMs).
    struct Run {
        bool ended = false;
        int exitCode = -1;
        QByteArray standardError;
    };
    Run runAnother(const QStringList& arguments, int timeoutMs = 10000) const;
    // Sends the signal to the program's own process id.
    bool signal(int number);
    // Whether it ended within timeoutMs; then exitCode() and standardError().
    bool waitForEnd(int timeoutMs = 10000);
    int exitCode() const;
    bool endedNormally() const;
    QByteArray standardError() const { return m_standardError; }
    QByteArray standardOutput() const { return m_standardOutput; }

    // A file written below the home folder, owned by the program's user.
    void writeFile(const QString& path, const QByteArray& content) const;
    // The contents of the files below dir whose names match nameFilter.
    static QByteArray readAll(const QString& dir, const QString& nameFilter);

private:
    // The home and runtime folders and the environment.
    void prepareHome();
    bool runsAsOtherUser() const;
    void handOver(const QString& path) const;
    void launch(QProcess& process, const QStringList& arguments) const;

    QTemporaryDir m_root;
    bool m_asOtherUser;
    QString m_programDir;
    bool m_valid = false;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_standardError;
    QByteArray m_standardOutput;
};
