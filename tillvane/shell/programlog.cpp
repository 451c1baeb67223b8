/*
 * Hands out one "default" category whose debug level is reset from the log switch on every call.
 */
#include "programlog.h"

#include "savelogsetting.h"

const QLoggingCategory& programLog()
{
    static QLoggingCategory category("default");
    category.setEnabled(QtDebugMsg, SaveLogSetting::instance().saveLog());
    return category;
}
