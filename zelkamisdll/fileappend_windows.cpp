#include "fileappend.h"

#include <windows.h>

bool appendToFile(const std::string& path, const std::string& bytes)
{
    // Appending access alone: every write goes to the file's end, even with other
    // writers (another process, another library copy) on the same file.
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0)
            break;
        next += written;
        left -= written;
    }
    CloseHandle(file);
    return true;
}
