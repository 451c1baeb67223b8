#define _GNU_SOURCE /* mkostemp */

#include "filereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define TEMP_SUFFIX ".XXXXXX"
#define TEMP_PATH_CAPACITY (PATH_MAX + sizeof TEMP_SUFFIX)

/* The file that is really written and what is known about it beforehand. */
typedef struct {
    char path[PATH_MAX];
    bool exists;
    struct stat info;
} Target;

typedef enum { REPLACE_DONE, REPLACE_FAILED, REPLACE_NOT_POSSIBLE_HERE } ReplaceOutcome;

static bool writeAll(int fd, const char* data, size_t size, bool positioned)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = positioned ? pwrite(fd, data + done, size - done, (off_t)done)
                                     : write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

static bool syncFile(int fd)
{
    while (fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

/* Makes a rename durable. File systems that cannot sync a folder need not. */
static bool syncFolderOf(const char* path)
{
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else
        slash[slash == folder ? 1 : 0] = '\0';
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncFile(fd) || errno == EINVAL;
    close(fd);
    return synced;
}

/* Follows symbolic links, so that a link is kept and the file it names is replaced.
 * False when path does not fit. */
static bool resolve(const char* path, Target* target)
{
    char resolved[PATH_MAX];
    target->exists = realpath(path, resolved) && stat(resolved, &target->info) == 0;
    const int length = snprintf(target->path, sizeof target->path, "%s", target->exists ? resolved : path);
    return length >= 0 && (size_t)length < sizeof target->path;
}

/* The owner of the copy must be the old file's: only possible when it is already ours
 * or when we may hand files to others. */
static bool takeOverOwner(int fd, const Target* target)
{
    if (target->info.st_uid == geteuid() && target->info.st_gid == getegid())
        return true;
    return fchown(fd, target->info.st_uid, target->info.st_gid) == 0;
}

static ReplaceOutcome discardTemp(int fd, const char* tempPath, ReplaceOutcome outcome)
{
    close(fd);
    unlink(tempPath);
    return outcome;
}

static ReplaceOutcome replaceAtomically(const Target* target, const char* data, size_t size)
{
    char tempPath[TEMP_PATH_CAPACITY];
    snprintf(tempPath, sizeof tempPath, "%s" TEMP_SUFFIX, target->path);
    const int fd = mkostemp(tempPath, O_CLOEXEC);
    if (fd < 0)
        return REPLACE_NOT_POSSIBLE_HERE;
    /* Ownership first: changing it clears the set-id bits of the mode. */
    if (target->exists && !takeOverOwner(fd, target))
        return discardTemp(fd, tempPath, REPLACE_NOT_POSSIBLE_HERE);
    if ((target->exists && fchmod(fd, target->info.st_mode & 07777) != 0) || !writeAll(fd, data, size, false)
        || !syncFile(fd))
        return discardTemp(fd, tempPath, REPLACE_FAILED);
    if (close(fd) != 0 || rename(tempPath, target->path) != 0) {
        unlink(tempPath);
        return REPLACE_FAILED;
    }
    return syncFolderOf(target->path) ? REPLACE_DONE : REPLACE_FAILED;
}

/* Reserves the space the new content needs; file systems without reservation go on. */
static bool reserveSpace(int fd, size_t size)
{
    int result;
    do
        result = posix_fallocate(fd, 0, (off_t)size);
    while (result == EINTR);
    return result == 0 || result == EOPNOTSUPP || result == EINVAL;
}

static bool rewriteInPlace(const Target* target, const char* data, size_t size)
{
    int fd;
    do
        fd = open(target->path, O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat opened;
    const bool written = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && reserveSpace(fd, size)
        && writeAll(fd, data, size, true) && ftruncate(fd, (off_t)size) == 0 && syncFile(fd);
    const bool closed = close(fd) == 0;
    return written && closed;
}

bool replaceFileContent(const char* path, const char* data, size_t size)
{
    Target target;
    if (!resolve(path, &target))
        return false;
    if (target.exists
        && (!S_ISREG(target.info.st_mode) || faccessat(AT_FDCWD, target.path, W_OK, AT_EACCESS) != 0))
        return false;
    switch (replaceAtomically(&target, data, size)) {
    case REPLACE_DONE:
        return true;
    case REPLACE_FAILED:
        return false;
    case REPLACE_NOT_POSSIBLE_HERE:
        break;
    }
    return target.exists && rewriteInPlace(&target, data, size);
}
