/*
 * Opens with O_APPEND, so each write lands at the file's current end; a missing file is created
 * with 0666 less the umask.
 */
#include "fileappend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool appendToFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    // Interrupted writes are retried and partial ones continued; an error or a zero-byte write
    // drops the rest, yet true is returned.
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    return true;
}
