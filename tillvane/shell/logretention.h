#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Keeps a log folder from growing without end: daily files older than a
// number of days are removed, the program's "log_yyyyMMdd.log" and the payment
// library's "dllLogyyyyMMdd.txt" alike. Files of any other name are left alone.
// A file of day D is older than N days when D lies more than N days before
// today; with N = 0 nothing is removed.
class LogRetention : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDate()>;

    static constexpr int kDefaultDays = 90;
    static constexpr int kOneDayMs = 24 * 60 * 60 * 1000;

    // Key "LogDays" of section "SYS" in the server.ini at path: the default
    // when the file or the key is missing, 0 (keep all) for a negative value.
    static int daysSetting(const QString& serverIniPath);

    // The daily files of directory older than days, as file names.
    static QStringList expiredFiles(const QString& directory, int days, const QDate& today);
    // Removes them; the number of files removed.
    static int removeExpired(const QString& directory, int days, const QDate& today);

    // Removes the expired files now and then every intervalMs, by the dates
    // clock gives.
    LogRetention(const QString& directory, int days, Clock clock, int intervalMs = kOneDayMs,
        QObject* parent = nullptr);

private:
    void run();

    const QString m_directory;
    const int m_days;
    const Clock m_clock;
    QTimer m_timer;
};
