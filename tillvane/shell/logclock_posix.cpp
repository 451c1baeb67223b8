#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "logclock.h"

#include <time.h>

QDateTime currentLocalTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The reentrant form reads the time zone once; Qt's own local time looks
    // at the zone file on every reading.
    tm local {};
    localtime_r(&now.tv_sec, &local);
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)),
        Qt::OffsetFromUTC, static_cast<int>(local.tm_gmtoff));
}

#endif
