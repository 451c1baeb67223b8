#pragma once

#include <QLoggingCategory>

// The category the program's messages go to: "default", the category of a
// plain qDebug(), so their lines are written exactly as before. A message
// written through qCDebug(programLog) is not even composed while the log
// switch is off; the category follows the switch at every message.
const QLoggingCategory& programLog();
