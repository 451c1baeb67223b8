#pragma once

#include <QDateTime>

// The local wall-clock time now, with its offset from UTC, for the log's time
// stamps. Reading it does not look the time zone up again on every call.
QDateTime currentLocalTime();
