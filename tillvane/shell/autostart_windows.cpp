/*
 * On Windows, turns start at login on or off by writing or removing a value named after the
 * application under the current user's Run key, holding the program path written with backslashes.
 */
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "autostart.h"

#include <QCoreApplication>
#include <QSettings>

void setAutoStart(bool on)
{
    QSettings run(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
    const QString name = QCoreApplication::applicationName();
    if (on)
        run.setValue(
            name, QCoreApplication::applicationFilePath().replace(QLatin1Char('/'), QLatin1Char('\\')));
    else
        run.remove(name);
}

#endif
