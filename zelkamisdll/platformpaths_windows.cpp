/*
 * Finds directories and builds paths with the Win32 API, accepting both backslash and slash as
 * separators.
 */
#include "platformpaths.h"

#include <windows.h>

namespace
{

bool endsWithSeparator(const std::string& directory)
{
    return !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
}

} // namespace

std::string libraryFileDirectory()
{
    HMODULE module = nullptr;
    // Looks up the module containing this function without raising its reference count, so no
    // handle has to be released.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&libraryFileDirectory), &module))
        return {};
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, name, sizeof name);
    // A length equal to the buffer size means the name was cut short, so it counts as failure.
    if (length == 0 || length >= sizeof name)
        return {};
    const std::string file(name, length);
    const std::string::size_type separator = file.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : file.substr(0, separator);
}

std::string systemTempDirectory()
{
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof path, path);
    if (length == 0 || length >= sizeof path)
        return "C:\\";
    std::string directory(path, length);
    while (directory.size() > 3 && endsWithSeparator(directory))
        directory.pop_back();
    return directory;
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    return endsWithSeparator(directory) ? directory + name : directory + "\\" + name;
}
