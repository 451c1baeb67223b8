/*
 * The Unix form of the log's file appends, compiled only where Q_OS_UNIX is defined.
 */
#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "logfile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

QByteArray nativeFilePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool appendToFile(const QByteArray& nativePath, const QByteArray& bytes)
{
    // O_APPEND puts each write at the file's current end, and O_CLOEXEC keeps the descriptor out
    // of child processes; the process umask reduces the 0666 mode.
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
