#include "filereplace.h"

#include "welkrin/welkrin.h"

#include <windows.h>

#include <stdio.h>

#define TEMP_SUFFIX_CAPACITY 32
#define TEMP_PATH_CAPACITY (WELKRIN_PATH_MAX + TEMP_SUFFIX_CAPACITY)

static bool writeAll(HANDLE file, const char *data, size_t size)
{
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
static HANDLE createTempBeside(const char *path, char tempPath[TEMP_PATH_CAPACITY])
{
    static unsigned counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int length = snprintf(tempPath, TEMP_PATH_CAPACITY, "%s.%lu-%u.tmp", path,
                                    (unsigned long)GetCurrentProcessId(), ++counter);
        if (length < 0 || length >= TEMP_PATH_CAPACITY)
            return INVALID_HANDLE_VALUE;
        const HANDLE file = CreateFileA(tempPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool replaceFileContent(const char *path, const char *data, size_t size)
{
    char tempPath[TEMP_PATH_CAPACITY];
    const HANDLE file = createTempBeside(path, tempPath);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeAll(file, data, size) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    /* The rename replaces the old file in one step and is itself flushed. */
    if (!written || !closed
        || !MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(tempPath);
        return false;
    }
    return true;
}
