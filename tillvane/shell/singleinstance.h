#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <optional>

// One running program per settings folder: the settings files, the log and
// the service port belong to it. The folder is one per user when the
// program's own folder cannot be written (see FileLocations), so users of an
// installed program run side by side. The first start claims the folder, in
// either mode; a later window start while a window runs asks it to show its
// window, and any other later start is refused (see refusal()).
//
// The lock and the socket live in the user's runtime folder, $XDG_RUNTIME_DIR,
// when it is set, and in the temporary folder otherwise.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Window, Headless };

    // settingsDir: the folder that holds the settings files (any spelling of
    // it; it need not exist yet).
    SingleInstance(const QString& settingsDir, Mode mode, QObject* parent = nullptr);

    // True when this process now holds the folder. Otherwise another running
    // program holds it and has been told of this start; nothing is written or
    // changed.
    bool claim();

    // After a failed claim: what this start says before it ends, or nothing
    // when it was a window start and the running window has been asked to
    // show itself.
    QString refusal() const;

    // The name under which the running program is reached; derived from the
    // folder, so different folders run side by side.
    QString serverName() const;

signals:
    // A later window start of the same folder asked for the window.
    void showRequested();

private:
    void onNewConnection();
    void tellRunningInstance();

    const QString m_settingsDir;
    const Mode m_mode;
    const QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
    // The mode of the program that holds the folder, once it has answered.
    std::optional<Mode> m_runningMode;
};
