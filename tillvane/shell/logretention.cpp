/*
 * Deletes expired daily log files. expiredFiles matches each file name against the two daily
 * patterns and keeps those dated before today minus days. removeExpired deletes them and logs the
 * count. A LogRetention object runs this at construction and then on a repeating timer, with the
 * dates its clock supplies.
 */
#include "logretention.h"
#include "programlog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QtDebug>

namespace
{

// The program's and the library's daily file names, the date captured.
const QRegularExpression& dailyLogName()
{
    static const QRegularExpression pattern(QStringLiteral("^(?:log_(\\d{8})\\.log|dllLog(\\d{8})\\.txt)$"));
    return pattern;
}

QDate dayOf(const QString& fileName)
{
    const QRegularExpressionMatch match = dailyLogName().match(fileName);
    if (!match.hasMatch())
        return QDate();
    // Only one alternative of the pattern can match, so the other capture is empty; digits with a
    // month of 13 still match but give an invalid QDate, and that file is kept.
    const QString digits = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    return QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
}

} // namespace

int LogRetention::daysSetting(const QString& serverIniPath)
{
    if (serverIniPath.isEmpty() || !QFile::exists(serverIniPath))
        return kDefaultDays;
    const int days
        = QSettings(serverIniPath, QSettings::IniFormat).value("SYS/LogDays", kDefaultDays).toInt();
    // A value that is not a number reads as 0 through toInt, which keeps every file.
    return days < 0 ? 0 : days;
}

QStringList LogRetention::expiredFiles(const QString& directory, int days, const QDate& today)
{
    QStringList expired;
    if (days <= 0 || !today.isValid())
        return expired;
    // Example: today the 10th with days 3 gives oldestKept the 7th; a file of the 6th is removed,
    // one of the 7th is kept.
    const QDate oldestKept = today.addDays(-days);
    const QStringList names = QDir(directory).entryList(QDir::Files);
    for (const QString& name : names) {
        const QDate day = dayOf(name);
        if (day.isValid() && day < oldestKept)
            expired << name;
    }
    return expired;
}

int LogRetention::removeExpired(const QString& directory, int days, const QDate& today)
{
    int removed = 0;
    const QDir dir(directory);
    const QStringList names = expiredFiles(directory, days, today);
    for (const QString& name : names) {
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qWarning().noquote() << "log retention: cannot remove" << dir.filePath(name);
    }
    if (removed > 0)
        qCDebug(programLog).noquote()
            << QStringLiteral("log retention: removed %1 files older than %2 days").arg(removed).arg(days);
    return removed;
}

LogRetention::LogRetention(const QString& directory, int days, Clock clock, int intervalMs, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_days(days)
    , m_clock(std::move(clock))
{
    // Runs once even when days is 0 or less, where it removes nothing; the timer starts only for a
    // positive days.
    run();
    if (m_days <= 0)
        return;
    connect(&m_timer, &QTimer::timeout, this, &LogRetention::run);
    m_timer.start(intervalMs);
}

void LogRetention::run()
{
    removeExpired(m_directory, m_days, m_clock());
}
