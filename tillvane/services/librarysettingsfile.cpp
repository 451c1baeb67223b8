/*
 * Creates the library's settings file as "{}" when it is absent, and accepts a file that another
 * process created in the meantime.
 */
#include "librarysettingsfile.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

bool ensureLibrarySettingsFile(const QString& directory)
{
    QFile file(QDir(directory).filePath(QStringLiteral("zelkamissetting.json")));
    if (file.exists())
        return true;
    // NewOnly: a file that appeared meanwhile is not replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists())
            return true;
        qWarning().noquote() << "cannot create" << file.fileName() << file.errorString();
        return false;
    }
    // Both bytes must be written and flushed, or the partial file is removed so that a later call
    // does not find it and return true.
    if (file.write("{}") != 2 || !file.flush()) {
        qWarning().noquote() << "cannot write" << file.fileName() << file.errorString();
        file.remove();
        return false;
    }
    return true;
}
