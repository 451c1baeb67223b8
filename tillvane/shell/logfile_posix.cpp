#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "logfile.h"

#include <QFile>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

QDateTime currentLocalTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The reentrant form reads the time zone once; Qt's own local time looks
    // at the zone file on every reading.
    tm local {};
    localtime_r(&now.tv_sec, &local);
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)),
                     Qt::OffsetFromUTC, static_cast<int>(local.tm_gmtoff));
}

QByteArray nativeFilePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool appendToFile(const QByteArray& nativePath, const QByteArray& bytes)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        next += written;
        left -= written;
    }
    ::close(fd);
    return true;
}

#endif
