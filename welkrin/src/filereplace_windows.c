#include "filereplace.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TEMP_NAME_ATTEMPTS 100
#define TEMP_SUFFIX_CAPACITY 32
#define SHARE_ALL (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)

/* The file that is really written (allocated) and whether it exists beforehand. */
typedef struct {
    char* path;
    bool exists;
} Target;

typedef enum { REPLACE_DONE, REPLACE_FAILED, REPLACE_NOT_POSSIBLE_HERE } ReplaceOutcome;

/* An ordinary file on a disk that its attributes let us write. Wine lets its
 * administrator open a read-only file for writing, so the attribute is asked too. */
static bool isWritableFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

/* What the system calls the file behind the handle (allocated), without the "\\?\"
 * form that narrow-character paths cannot take; NULL when it cannot tell or
 * without memory. */
static char* finalPathOf(HANDLE file)
{
    static const char longForm[] = "\\\\?\\";
    static const char longShareForm[] = "\\\\?\\UNC\\";
    char* name = NULL;
    DWORD capacity = MAX_PATH;
    DWORD length = 0;
    for (;;) {
        char* larger = realloc(name, capacity);
        if (!larger) {
            free(name);
            return NULL;
        }
        name = larger;
        length = GetFinalPathNameByHandleA(file, name, capacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < capacity)
            break;
        capacity = length;
    }
    if (length == 0) {
        free(name);
        return NULL;
    }
    /* "\\?\UNC\server\share" becomes "\\server\share", "\\?\C:\folder" "C:\folder". */
    if (strncmp(name, longShareForm, sizeof longShareForm - 1) == 0)
        memmove(name + 2, name + sizeof longShareForm - 1, length - (sizeof longShareForm - 1) + 1);
    else if (strncmp(name, longForm, sizeof longForm - 1) == 0)
        memmove(name, name + sizeof longForm - 1, length - (sizeof longForm - 1) + 1);
    return name;
}

static bool isSymbolicLink(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

/* False when path names something that may not be written (a read-only file, a
 * folder, a device, a file held by others) or without memory. A symbolic link
 * stays, and the file it names is written. */
static bool resolve(const char* path, Target* target)
{
    target->path = NULL;
    const HANDLE file
        = CreateFileA(path, GENERIC_WRITE, SHARE_ALL, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    target->exists = file != INVALID_HANDLE_VALUE;
    if (!target->exists) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            target->path = _strdup(path);
        return target->path != NULL;
    }
    if (isWritableFile(file))
        target->path = isSymbolicLink(path) ? finalPathOf(file) : _strdup(path);
    CloseHandle(file);
    return target->path != NULL;
}

static bool seekTo(HANDLE file, size_t offset)
{
    LARGE_INTEGER position;
    position.QuadPart = (LONGLONG)offset;
    return SetFilePointerEx(file, position, NULL, FILE_BEGIN) != 0;
}

static bool writeAllFromStart(HANDLE file, const char* data, size_t size)
{
    if (!seekTo(file, 0))
        return false;
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : (DWORD)size;
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, NULL) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

/* A new file beside path, named after this process and a counter, that no one
 * else has; INVALID_HANDLE_VALUE when none could be made. */
static HANDLE createTempBeside(const char* path, char* tempPath, size_t capacity)
{
    static unsigned counter;
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        const int length = snprintf(
            tempPath, capacity, "%s.%lu-%u.tmp", path, (unsigned long)GetCurrentProcessId(), ++counter);
        if (length < 0 || (size_t)length >= capacity)
            return INVALID_HANDLE_VALUE;
        const HANDLE file
            = CreateFileA(tempPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

static ReplaceOutcome discardTemp(const char* tempPath, ReplaceOutcome outcome)
{
    DeleteFileA(tempPath);
    return outcome;
}

/* The replaced file hands its attributes, access rules and creation time on to the
 * new content; a new file gets those its folder gives. When the file cannot be
 * replaced (it may be written but not deleted) it is left as it was. */
static ReplaceOutcome replaceWithTemp(
    const Target* target, char* tempPath, size_t capacity, const char* data, size_t size)
{
    const HANDLE file = createTempBeside(target->path, tempPath, capacity);
    if (file == INVALID_HANDLE_VALUE)
        return REPLACE_NOT_POSSIBLE_HERE;
    const bool written = writeAllFromStart(file, data, size) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed)
        return discardTemp(tempPath, REPLACE_FAILED);
    if (!target->exists)
        return MoveFileExA(tempPath, target->path, MOVEFILE_WRITE_THROUGH)
            ? REPLACE_DONE
            : discardTemp(tempPath, REPLACE_FAILED);
    if (ReplaceFileA(target->path, tempPath, NULL, 0, NULL, NULL))
        return REPLACE_DONE;
    /* The old file is gone and the new content is still under the temporary name. */
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return MoveFileExA(tempPath, target->path, MOVEFILE_WRITE_THROUGH) ? REPLACE_DONE : REPLACE_FAILED;
    return discardTemp(tempPath, REPLACE_NOT_POSSIBLE_HERE);
}

static ReplaceOutcome replaceAtomically(const Target* target, const char* data, size_t size)
{
    const size_t capacity = strlen(target->path) + TEMP_SUFFIX_CAPACITY;
    char* tempPath = malloc(capacity);
    if (!tempPath)
        return REPLACE_FAILED;
    const ReplaceOutcome outcome = replaceWithTemp(target, tempPath, capacity, data, size);
    free(tempPath);
    return outcome;
}

/* Reserves the space the new content needs, so that a full disk refuses it before
 * anything is written. */
static bool reserveSpace(HANDLE file, size_t size)
{
    LARGE_INTEGER current;
    return GetFileSizeEx(file, &current)
        && ((ULONGLONG)current.QuadPart >= size || (seekTo(file, size) && SetEndOfFile(file)));
}

static bool rewriteInPlace(const Target* target, const char* data, size_t size)
{
    const HANDLE file = CreateFileA(
        target->path, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = isWritableFile(file) && reserveSpace(file, size)
        && writeAllFromStart(file, data, size) && SetEndOfFile(file) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    return written && closed;
}

/* New files take the access rules of their folder, as Windows gives them. */
bool replaceFileContent(const char* path, const char* data, size_t size)
{
    Target target;
    if (!resolve(path, &target))
        return false;
    bool saved = false;
    switch (replaceAtomically(&target, data, size)) {
    case REPLACE_DONE:
        saved = true;
        break;
    case REPLACE_FAILED:
        break;
    case REPLACE_NOT_POSSIBLE_HERE:
        saved = target.exists && rewriteInPlace(&target, data, size);
        break;
    }
    free(target.path);
    return saved;
}
