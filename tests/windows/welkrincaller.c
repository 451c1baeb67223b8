/* A C caller of welkrin.dll as shop software builds one: the header and the
 * import library. Linked on both architectures (on i686 the import library
 * resolves the __stdcall references to the plain exported names); run where
 * Windows programs run. Argument: a directory for the key file. */
#include <welkrin/welkrin.h>

#include <stdio.h>
#include <string.h>

static int check(int condition, const char* what)
{
    if (!condition)
        fprintf(stderr, "failed: %s\n", what);
    return condition ? 0 : 1;
}

int main(int argc, char** argv)
{
    char tusn[WELKRIN_TUSN_BUFFER_SIZE] = "";
    char sign[WELKRIN_SIGN_BUFFER_SIZE] = "";
    int failures = 0;
    if (argc != 2)
        return 2;
    failures += check(strcmp(getLibVersion(), "0.0.0.8") == 0, "getLibVersion");
    failures += check(setSecurityPath(argv[1]) == WELKRIN_OK, "setSecurityPath");
    failures += check(setTusn("T1000-0042") == WELKRIN_OK, "setTusn");
    failures += check(getTusn(tusn) == WELKRIN_OK && strcmp(tusn, "T1000-0042") == 0, "getTusn");
    /* MD5 of "abcx". */
    failures += check(getSignResult("abc", "x", sign) == WELKRIN_OK
            && strcmp(sign, "B1A85930D233609029CC0B18A97B2D5D") == 0,
        "getSignResult");
    failures += check(getSignResult("abc", "", sign) == WELKRIN_SALT_EMPTY, "getSignResult without salt");
    return failures == 0 ? 0 : 1;
}
