/* A C caller of zelkamisdll.dll as shop software writes one: it loads the DLL at
 * run time, resolves the exports by their plain names, points the library at a
 * terminal over TCP and runs one transaction. Arguments: a folder for the settings
 * file and the log, and the terminal's TCP port on 127.0.0.1. Prints the answer. */
#include <zelkamisdll.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void(ZELKAMIS_CALL* SetPathFunction)(const char* dir);
typedef int(ZELKAMIS_CALL* InitializationFunction)(const char* json);
typedef int(ZELKAMIS_CALL* SetEthernetFunction)(const char* host, int port);
typedef int(ZELKAMIS_CALL* SetTimeoutFunction)(int seconds);
typedef int(ZELKAMIS_CALL* DoTransactionFunction)(const char* request, char* result);

static FARPROC resolve(HMODULE library, const char* name)
{
    FARPROC function = GetProcAddress(library, name);
    if (!function)
        fprintf(stderr, "zelkamisdll.dll has no export %s\n", name);
    return function;
}

int main(int argc, char** argv)
{
    static char result[ZELKAMIS_RESULT_CAPACITY];
    if (argc != 3)
        return 2;
    HMODULE library = LoadLibraryA("zelkamisdll.dll");
    if (!library) {
        fprintf(stderr, "zelkamisdll.dll does not load: error %lu\n", GetLastError());
        return 1;
    }
    SetPathFunction setPathFunction = (SetPathFunction)(void*)resolve(library, "setPath");
    SetPathFunction setLogPathFunction = (SetPathFunction)(void*)resolve(library, "setLogPath");
    InitializationFunction initializationFunction
        = (InitializationFunction)(void*)resolve(library, "initialization");
    SetEthernetFunction setEthernetFunction = (SetEthernetFunction)(void*)resolve(library, "setEthernet");
    SetTimeoutFunction setTimeoutFunction = (SetTimeoutFunction)(void*)resolve(library, "setTimeout");
    DoTransactionFunction doTransactionFunction
        = (DoTransactionFunction)(void*)resolve(library, "doTransaction");
    if (!setPathFunction || !setLogPathFunction || !initializationFunction || !setEthernetFunction
        || !setTimeoutFunction || !doTransactionFunction)
        return 1;

    setPathFunction(argv[1]);
    setLogPathFunction(argv[1]);
    /* The settings file must exist before the setters change it. */
    if (initializationFunction("{\"mode\":\"COM1\"}") != ZELKAMIS_OK
        || setEthernetFunction("127.0.0.1", atoi(argv[2])) != ZELKAMIS_OK
        || setTimeoutFunction(5) != ZELKAMIS_OK) {
        fprintf(stderr, "the settings were not stored\n");
        return 1;
    }
    const int code = doTransactionFunction("{\"CMD\":\"LOGON\",\"EXT_ORDER_NO\":\"C-CALLER\"}", result);
    if (code != ZELKAMIS_OK) {
        fprintf(stderr, "doTransaction returned %d\n", code);
        return 1;
    }
    printf("%s\n", result);
    return 0;
}
