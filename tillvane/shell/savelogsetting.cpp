#include "savelogsetting.h"

#include "programlog.h"
#include "resolveconfigpath.h"
#include "syncsettingsfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSettings>

namespace
{
const char kSaveLogKey[] = "SYS/savelog";

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFile::exists(path);
}
}

SaveLogSetting::SaveLogSetting(const QString& filePath)
    : m_filePath(filePath)
{
    if (fileExists(m_filePath))
        m_saveLog = QSettings(m_filePath, QSettings::IniFormat).value(kSaveLogKey, true).toBool();
}

SaveLogSetting& SaveLogSetting::instance()
{
    // The switch lives in the server.ini beside the program, whatever the
    // working directory (at login it is the home folder). The program's
    // folder is known once the application object exists; until then logging
    // is on (those lines go to stderr).
    static SaveLogSetting beforeApplication { QString() };
    if (!QCoreApplication::instance())
        return beforeApplication;
    static SaveLogSetting processSetting(resolveConfigPath(QStringLiteral("./server.ini")));
    return processSetting;
}

bool SaveLogSetting::saveLog() const
{
    return m_saveLog;
}

void SaveLogSetting::setsaveLogFlag(bool on)
{
    // The flag changes first, so these lines reach the log only when it is switched on.
    m_saveLog = on;
    qCDebug(programLog) << "setsaveLogFlag:" << on;
    if (!fileExists(m_filePath))
        return;

    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(kSaveLogKey, on);
    syncSettingsFile(settings);
    qCDebug(programLog) << "setsaveLogFlag: over->" << on;
}
