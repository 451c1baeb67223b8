#include "filereplace.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kTempNameAttempts = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file that is really written and whether it exists beforehand.
struct Target {
    std::string path;
    bool exists = false;
};

enum class Outcome { Done, Failed, NotPossibleHere };

// An ordinary file on a disk that its attributes let us write. Wine lets its
// administrator open a read-only file for writing, so the attribute is asked too.
bool isWritableFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// What the system calls the file behind the handle, without the "\\?\" form that
// narrow-character paths cannot take; empty when it cannot tell.
std::string finalPathOf(HANDLE file)
{
    std::vector<char> name(MAX_PATH);
    DWORD length = 0;
    while ((length = GetFinalPathNameByHandleA(
                file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS))
        >= name.size())
        name.resize(length);
    const std::string path(name.data(), length);
    const std::string longForm = R"(\\?\)";
    const std::string longShareForm = longForm + R"(UNC\)";
    if (path.rfind(longShareForm, 0) == 0)
        return R"(\\)" + path.substr(longShareForm.size());
    if (path.rfind(longForm, 0) == 0)
        return path.substr(longForm.size());
    return path;
}

bool isSymbolicLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// False when path names something that may not be written: a read-only file, a
// folder, a device, a file held by others. A symbolic link stays, and the file it
// names is written.
bool resolve(const std::string& path, Target& target)
{
    const HANDLE file = CreateFileA(
        path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    target.exists = file != INVALID_HANDLE_VALUE;
    if (!target.exists) {
        const DWORD error = GetLastError();
        target.path = path;
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (isWritableFile(file))
        target.path = isSymbolicLink(path) ? finalPathOf(file) : path;
    CloseHandle(file);
    return !target.path.empty();
}

bool seekTo(HANDLE file, std::size_t offset)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

bool writeAllFromStart(HANDLE file, const std::string& content)
{
    if (!seekTo(file, 0))
        return false;
    std::size_t written = 0;
    while (written < content.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 30));
        if (!WriteFile(file, content.data() + written, chunk, &n, nullptr) || n == 0)
            return false;
        written += n;
    }
    return true;
}

// A new file beside path that no one else has, named after this process and a
// counter; INVALID_HANDLE_VALUE when none could be made.
HANDLE createTempBeside(const std::string& path, std::string& tempName)
{
    static unsigned counter;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        tempName
            = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
        const HANDLE file = CreateFileA(
            tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// The replaced file hands its attributes, access rules and creation time on to the
// new content; a new file gets those its folder gives. When the file cannot be
// replaced (it may be written but not deleted) it is left as it was.
Outcome replaceAtomically(const Target& target, const std::string& content)
{
    std::string tempName;
    const HANDLE file = createTempBeside(target.path, tempName);
    if (file == INVALID_HANDLE_VALUE)
        return Outcome::NotPossibleHere;
    const bool written = writeAllFromStart(file, content) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed) {
        DeleteFileA(tempName.c_str());
        return Outcome::Failed;
    }
    if (!target.exists) {
        if (MoveFileExA(tempName.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH))
            return Outcome::Done;
        DeleteFileA(tempName.c_str());
        return Outcome::Failed;
    }
    if (ReplaceFileA(target.path.c_str(), tempName.c_str(), nullptr, 0, nullptr, nullptr))
        return Outcome::Done;
    // The old file is gone and the new content is still under the temporary name.
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return MoveFileExA(tempName.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH) ? Outcome::Done
                                                                                          : Outcome::Failed;
    DeleteFileA(tempName.c_str());
    return Outcome::NotPossibleHere;
}

// Reserves the space the new content needs, so that a full disk refuses it before
// anything is written.
bool reserveSpace(HANDLE file, std::size_t size)
{
    LARGE_INTEGER current;
    return GetFileSizeEx(file, &current)
        && (static_cast<ULONGLONG>(current.QuadPart) >= size || (seekTo(file, size) && SetEndOfFile(file)));
}

bool rewriteInPlace(const Target& target, const std::string& content)
{
    const HANDLE file = CreateFileA(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = isWritableFile(file) && reserveSpace(file, content.size())
        && writeAllFromStart(file, content) && SetEndOfFile(file) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    return written && closed;
}

} // namespace

bool replaceFileContent(const std::string& path, const std::string& content)
{
    Target target;
    if (!resolve(path, target))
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
