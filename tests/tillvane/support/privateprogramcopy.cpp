/*
 * Makes the test program run from its own copy in a fresh temporary folder. On the first call it
 * creates the folder with home and config subfolders, copies the running executable into it,
 * points TILLVANE_TEST_PRIVATE_FOLDER, HOME and XDG_CONFIG_HOME there, and execs the copy with the
 * same arguments. In the copy the variable is already set, so the call changes into the folder,
 * arranges the folder's removal at exit and returns true. privateProgramFolder reads the same
 * variable.
 */
#include "privateprogramcopy.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* const folderVariable = "TILLVANE_TEST_PRIVATE_FOLDER";

std::vector<std::string> ownArguments()
{
    // The file holds the arguments, each ending in a NUL byte. For example, "a\0b\0" splits at 1
    // and 3 into {"a","b"}, and the loop stops when start reaches the size of 4.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        arguments.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

void removeFolder()
{
    // Failures to remove the folder are ignored.
    std::error_code ignored;
    fs::remove_all(std::getenv(folderVariable), ignored);
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "cannot run from a private copy: %s\n", what.c_str());
    // Exit code 2 ends the program before any test runs.
    std::exit(2);
}

} // namespace

bool runFromPrivateCopy()
{
    if (const char* folder = std::getenv(folderVariable)) {
        if (::chdir(folder) != 0)
            fail("chdir");
        // The removal is registered only in the copy, so the folder goes when the copy exits
        // through exit or a return from main.
        std::atexit(removeFolder);
        return true;
    }

    // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
    std::string pattern = (fs::temp_directory_path() / "tillvane-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp");
    const fs::path folder(pattern);
    // The copy is taken from the file the running program was started from, as /proc/self/exe
    // resolves it.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = folder / self.filename();
    std::error_code error;
    fs::copy_file(self, copy, error);
    fs::create_directories(folder / "home", error);
    fs::create_directories(folder / "config", error);
    if (error)
        fail(error.message());

    ::setenv(folderVariable, folder.c_str(), 1);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

    std::vector<std::string> arguments = ownArguments();
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // execv needs the argument list to end with a null pointer.
    argv.push_back(nullptr);
    ::execv(copy.c_str(), argv.data());
    // execv returns only when it fails.
    fail("execv");
}

QString privateProgramFolder()
{
    return QString::fromLocal8Bit(qgetenv(folderVariable));
}
