// Calls the shared library as a caller program does, so that a test can run the
// library as another user, with fewer resources or without some system libraries.
//
//   zelkamisdll-caller <settings dir> <log dir> <command> [arguments] ...
//
// Each command prints one line "<command> <value>":
//   initialization JSON        the result code
//   setEthernet HOST PORT      the result code
//   setOther KEY VALUE         the result code
//   doTransaction REQUEST      the result code (the answer on a line "answer <text>")
//   limitThreads               0 once no further thread or process can be started
//   openDescriptors            how many descriptors the process has open
//   bluetoothLoaded            1 when libbluetooth is mapped into the process, else 0
#include "zelkamisdll.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

int countOpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1; // the directory's own
}

bool bluetoothLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libbluetooth") != std::string::npos)
            return true;
    }
    return false;
}

int limitThreads()
{
    const rlimit none { 0, 0 };
    return ::setrlimit(RLIMIT_NPROC, &none);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SETTINGS_DIR LOG_DIR COMMAND...\n", argv[0]);
        return 2;
    }
    setPath(argv[1]);
    setLogPath(argv[2]);
    std::vector<char> result(ZELKAMIS_RESULT_CAPACITY);
    for (int i = 3; i < argc; ++i) {
        const std::string command = argv[i];
        auto argument = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: missing argument\n", command.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        int value = 0;
        if (command == "initialization") {
            value = initialization(argument());
        } else if (command == "setEthernet") {
            const char* host = argument();
            value = setEthernet(host, std::atoi(argument()));
        } else if (command == "setOther") {
            const char* key = argument();
            value = setOther(key, argument());
        } else if (command == "doTransaction") {
            value = doTransaction(argument(), result.data());
            if (value == ZELKAMIS_OK)
                std::printf("answer %s\n", result.data());
        } else if (command == "limitThreads") {
            value = limitThreads();
        } else if (command == "openDescriptors") {
            value = countOpenDescriptors();
        } else if (command == "bluetoothLoaded") {
            value = bluetoothLoaded() ? 1 : 0;
        } else {
            std::fprintf(stderr, "unknown command %s\n", command.c_str());
            return 2;
        }
        std::printf("%s %d\n", command.c_str(), value);
        std::fflush(stdout);
    }
    return 0;
}
