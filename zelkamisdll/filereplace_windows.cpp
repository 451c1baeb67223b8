#include "filereplace.h"

#include <windows.h>

#include <algorithm>

namespace
{

constexpr int kTempNameAttempts = 100;

bool writeAll(HANDLE file, const std::string& content)
{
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
        tempName = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
        const HANDLE file
            = CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

// A read-only file is refused by the rename itself. Files keep the access rules
// they inherit from their folder, as files that are replaced on Windows do.
bool replaceFileContent(const std::string& path, const std::string& content)
{
    std::string tempName;
    const HANDLE file = createTempBeside(path, tempName);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeAll(file, content) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed
        || !MoveFileExA(tempName.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(tempName.c_str());
        return false;
    }
    return true;
}
