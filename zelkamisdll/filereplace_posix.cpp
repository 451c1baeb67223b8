#include "filereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// A file the library creates can be read by everyone and written by its owner.
constexpr mode_t kNewFileMode = 0644;
constexpr char kTempSuffix[] = ".XXXXXX";

// The file that is really written and what is known about it beforehand.
struct Target {
    std::string path;
    bool exists = false;
    struct stat info {
    };
};

enum class Outcome { Done, Failed, NotPossibleHere };

int closeKeepingErrno(int fd)
{
    const int saved = errno;
    const int result = ::close(fd);
    errno = saved;
    return result;
}

bool writeAllAt(int fd, const std::string& content, bool positioned)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const char* from = content.data() + done;
        const std::size_t left = content.size() - done;
        const ssize_t n
            = positioned ? ::pwrite(fd, from, left, static_cast<off_t>(done)) : ::write(fd, from, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes a rename durable. File systems that cannot sync a folder need not.
bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncFile(fd) || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Follows symbolic links, so that a link is kept and the file it names is replaced.
Target resolve(const std::string& path)
{
    Target target;
    target.path = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr && ::stat(resolved, &target.info) == 0) {
        target.path = resolved;
        target.exists = true;
    }
    return target;
}

// The owner of the copy must be the old file's: only possible when it is already ours
// or when we may hand files to others.
bool takeOverOwner(int fd, const Target& target)
{
    if (target.info.st_uid == ::geteuid() && target.info.st_gid == ::getegid())
        return true;
    return ::fchown(fd, target.info.st_uid, target.info.st_gid) == 0;
}

Outcome replaceAtomically(const Target& target, const std::string& content)
{
    std::vector<char> tempPath(target.path.begin(), target.path.end());
    tempPath.insert(tempPath.end(), kTempSuffix, kTempSuffix + sizeof kTempSuffix);
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return Outcome::NotPossibleHere;
    auto discard = [&](Outcome outcome) {
        closeKeepingErrno(fd);
        ::unlink(tempPath.data());
        return outcome;
    };
    // Ownership first: changing it clears the set-id bits of the mode.
    if (target.exists && !takeOverOwner(fd, target))
        return discard(Outcome::NotPossibleHere);
    const mode_t mode = target.exists ? target.info.st_mode & 07777 : kNewFileMode;
    if (::fchmod(fd, mode) != 0 || !writeAllAt(fd, content, false) || !syncFile(fd))
        return discard(Outcome::Failed);
    if (::close(fd) != 0 || std::rename(tempPath.data(), target.path.c_str()) != 0) {
        ::unlink(tempPath.data());
        return Outcome::Failed;
    }
    return syncFolder(folderOf(target.path)) ? Outcome::Done : Outcome::Failed;
}

// Reserves the space the new content needs; file systems without reservation go on.
bool reserveSpace(int fd, std::size_t size)
{
    int result = 0;
    do
        result = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    while (result == EINTR);
    return result == 0 || result == EOPNOTSUPP || result == EINVAL;
}

bool rewriteInPlace(const Target& target, const std::string& content)
{
    int fd = -1;
    do
        fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat opened {
    };
    const bool written = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && reserveSpace(fd, content.size()) && writeAllAt(fd, content, true)
        && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && syncFile(fd);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

} // namespace

bool replaceFileContent(const std::string& path, const std::string& content)
{
    const Target target = resolve(path);
    if (target.exists
        && (!S_ISREG(target.info.st_mode)
            || ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    switch (replaceAtomically(target, content)) {
    case Outcome::Done:
        return true;
    case Outcome::Failed:
        return false;
    case Outcome::NotPossibleHere:
        break;
    }
    return target.exists && rewriteInPlace(target, content);
}
