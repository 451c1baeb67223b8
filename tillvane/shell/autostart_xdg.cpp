/*
 * On other systems, turns start at login on or off by writing or deleting a desktop entry named
 * after the application in the autostart folder of the user's config directory.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "autostart.h"
#include "desktopexecvalue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace
{

QString autoStartEntryPath()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configHome + QStringLiteral("/autostart/") + QCoreApplication::applicationName()
        + QStringLiteral(".desktop");
}

QByteArray autoStartEntry()
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Path=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(QCoreApplication::applicationName(), desktopExecValue(QCoreApplication::applicationFilePath()),
            desktopStringValue(QCoreApplication::applicationDirPath()))
        .toUtf8();
}

void writeAutoStartEntry(const QString& path)
{
    // Creates the autostart folder when it is missing. QSaveFile writes a temporary file and
    // renames it on commit, so a failed write leaves an earlier entry as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(autoStartEntry());
        if (file.commit())
            return;
    }
    // Reached when either the open or the commit fails. errorString() tells which.
    qWarning() << "autostart entry not written:" << path << file.errorString();
}

} // namespace

void setAutoStart(bool on)
{
    const QString path = autoStartEntryPath();
    if (on)
        writeAutoStartEntry(path);
    else
        QFile::remove(path);
}

#endif
