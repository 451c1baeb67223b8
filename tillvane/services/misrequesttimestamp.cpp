/*
 * Writes the current time, in milliseconds since the epoch, to the program log.
 */
#include "misrequesttimestamp.h"
#include "programlog.h"

#include <QDateTime>
#include <QDebug>

void logMisRequestTimestamp()
{
    qCDebug(programLog) << "timestamap:" << QDateTime::currentMSecsSinceEpoch();
}
