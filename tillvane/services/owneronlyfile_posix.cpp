/*
 * Compiled only outside Windows, this file creates or opens the file with mode 0600 and then sets
 * that mode on the open descriptor, so a file that already existed is tightened too. O_NOFOLLOW
 * makes a symbolic link at the path fail instead of being followed.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "owneronlyfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool prepareOwnerOnlyFile(const QString& path, QString* reason)
{
    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, ownerOnly);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A file that already existed keeps its mode on open; tighten it here.
    const bool limited = ::fchmod(fd, ownerOnly) == 0;
    // reason is filled from errno before close runs, so close cannot change the text; reason must
    // not be null.
    if (!limited)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return limited;
}

#endif
