// A key file that another program holds open without sharing exists but cannot
// be opened: the getters and setters say so and leave it alone.
#include "support/securitydirfixture.h"

#include "welkrin/welkrin.h"

#include <windows.h>

namespace welkrintest
{
namespace
{

    class WelkrinLockedKeyFile : public SecurityDirFixture
    {
    };

    TEST_F(WelkrinLockedKeyFile, IsReportedAsNotOpenedAndKept)
    {
        ASSERT_EQ(setTusn("T0"), WELKRIN_OK);
        const std::string before = keyFileContent();
        const HANDLE held = CreateFileA(keyFilePath().string().c_str(), GENERIC_READ, 0, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);

        char out[WELKRIN_TUSN_BUFFER_SIZE];
        EXPECT_EQ(getTusn(out), WELKRIN_FILE_NOT_OPENED);
        EXPECT_EQ(setTusn("T1"), WELKRIN_FILE_NOT_OPENED);
        EXPECT_EQ(setSecurityKey("1", "k1"), WELKRIN_FILE_NOT_OPENED);
        CloseHandle(held);

        EXPECT_EQ(keyFileContent(), before);
        ASSERT_EQ(getTusn(out), WELKRIN_OK);
        EXPECT_STREQ(out, "T0");
    }

} // namespace
} // namespace welkrintest
