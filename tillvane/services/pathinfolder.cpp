/*
 * Joins a settings file name to a folder, leaving names with a drive letter unchanged.
 */
#include "pathinfolder.h"

QString pathInFolder(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return QString();
    // With folder "/app", "./logs" becomes "/app/logs".
    if (name.startsWith(QLatin1String("./")))
        return folder + name.mid(1);
    if (name.size() > 1 && name.at(1) == QLatin1Char(':'))
        return name;
    if (name.startsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
