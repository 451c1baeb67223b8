#include "logmessagehandler.h"

#include "filelocations.h"
#include "logclock.h"
#include "logwriter.h"
#include "savelogsetting.h"

#include <QCoreApplication>

namespace
{

// Until the application object exists the program's folder is unknown, and
// the lines go to stderr.
QString programLogDirectory()
{
    if (!QCoreApplication::instance())
        return QString();
    return FileLocations::current().logDirectory();
}

LogWriter& processLogWriter()
{
    static LogWriter writer(
        [] { return SaveLogSetting::instance().saveLog(); }, programLogDirectory, currentLocalTime);
    return writer;
}

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    processLogWriter().write(type, context, message);
}
