// Calls the shared library as another program does, so that a test can run it as
// another user.
//
//   welkrin-caller <security dir> <command> [arguments] ...
//
// Each command prints one line "<command> <result code>":
//   setTusn TUSN, setSecurityKey INDEX KEY, saveEncrpyData PATH TEXT, getTusn
#include "welkrin/welkrin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SECURITY_DIR COMMAND...\n", argv[0]);
        return 2;
    }
    if (setSecurityPath(argv[1]) != WELKRIN_OK)
        return 2;
    for (int i = 2; i < argc; ++i) {
        const std::string command = argv[i];
        auto argument = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: missing argument\n", command.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        int result = 0;
        if (command == "setTusn") {
            result = setTusn(argument());
        } else if (command == "setSecurityKey") {
            const char* index = argument();
            result = setSecurityKey(index, argument());
        } else if (command == "saveEncrpyData") {
            const char* path = argument();
            result = saveEncrpyData(path, argument());
        } else if (command == "getTusn") {
            char tusn[WELKRIN_TUSN_BUFFER_SIZE] = {};
            result = getTusn(tusn);
            std::printf("tusn %s\n", tusn);
        } else {
            std::fprintf(stderr, "unknown command %s\n", command.c_str());
            return 2;
        }
        std::printf("%s %d\n", command.c_str(), result);
        std::fflush(stdout);
    }
    return 0;
}
