#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running program per program folder: the settings files, the log and
// the service port belong to the folder. The first start claims the folder;
// a later start asks the running program to show its window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // programDir: the folder the program runs from (any spelling of it).
    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);

    // True when this process now holds the folder. Otherwise another running
    // program holds it and has been asked to show its window; nothing else
    // is written or changed.
    bool claim();

    // The name under which the running program is reached; derived from the
    // folder, so different folders run side by side.
    QString serverName() const;

signals:
    // A later start of the same folder asked for the window.
    void showRequested();

private:
    void onNewConnection();
    void askRunningInstanceToShow();

    const QString m_key;
    QLockFile m_lock;
    QLocalServer m_server;
};
