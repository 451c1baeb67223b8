/*
 * Prepares the program's folders once the application object exists: it creates the user folders
 * and reports on stderr when that fails, logs which folders are in use through programLog, and
 * starts pruning the log folder for as long as parent lives.
 */
#include "programfiles.h"

#include "filelocations.h"
#include "logretention.h"
#include "programlog.h"
#include "resolveconfigpath.h"

#include <QDate>
#include <QtDebug>

#include <cstdio>

namespace
{

QString whereText(const FileLocations& locations)
{
    if (locations.isBesideProgram())
        return QStringLiteral("beside the program");
    // The folders are the user's own only when the program's folder cannot be written, so the
    // message names that folder.
    return QStringLiteral("the program's folder %1 cannot be written").arg(locations.programDirectory());
}

} // namespace

void prepareProgramFiles(QObject* parent)
{
    const FileLocations& locations = FileLocations::current();
    if (!locations.createUserFolders()) {
        // The log may be in one of these folders: say it where it is seen.
        std::fprintf(stderr, "tillvane: cannot create %s or %s; settings and log may be lost\n",
            locations.settingsDirectory().toLocal8Bit().constData(),
            locations.logDirectory().toLocal8Bit().constData());
    }
    qCDebug(programLog).noquote() << QStringLiteral("settings folder: %1 (%2)")
                                         .arg(locations.settingsDirectory(), whereText(locations));
    qCDebug(programLog).noquote() << QStringLiteral("log folder: %1").arg(locations.logDirectory());

    // LogDays is read from the server.ini in the settings folder, the same file the other settings
    // use.
    const int days = LogRetention::daysSetting(resolveConfigPath(QStringLiteral("./server.ini")));
    // The pruner is owned by parent, so no pointer is kept; the date source and the one-day
    // interval are passed in rather than fixed inside it.
    new LogRetention(locations.logDirectory(), days, &QDate::currentDate, LogRetention::kOneDayMs, parent);
}
