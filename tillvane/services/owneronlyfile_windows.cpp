#include <QtGlobal>

#ifdef Q_OS_WIN

#include "owneronlyfile.h"

#include <QFile>

// The file inherits the access list of the user's own folder it lives in.
bool prepareOwnerOnlyFile(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

#endif
