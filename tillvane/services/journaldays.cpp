/*
 * Default 90; a non-number reads as 0 through toInt, and negatives become 0.
 */
#include "journaldays.h"

#include <QSettings>

int journalDaysIn(const QString& settingsPath)
{
    const int days = QSettings(settingsPath, QSettings::IniFormat)
                         .value(QStringLiteral("SYS/JournalDays"), kDefaultJournalDays)
                         .toInt();
    return days > 0 ? days : 0;
}
