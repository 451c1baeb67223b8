// A transaction over COM1, which the test runner maps to terminal-sim's
// pseudo-terminal: the Win32 serial calls on a real line.
#include "support/windowslibraryfixture.h"

#include "zelkamisdll.h"

#include <string>
#include <vector>

namespace
{

class WindowsSerial : public WindowsLibraryFixture
{
};

TEST_F(WindowsSerial, RunsATransactionOverCom1)
{
    // The settings file is written directly, with no baud rate, so the 9600 expected in the log
    // below is the library's default.
    writeSettings(R"({"mode":"COM1","timeout":5})");
    // The '#' fill shows whether the library wrote the answer; the answer is read up to its
    // terminating NUL.
    std::vector<char> result(ZELKAMIS_RESULT_CAPACITY, '#');
    ASSERT_EQ(doTransaction(R"({"CMD":"LOGON","EXT_ORDER_NO":"1"})", result.data()), ZELKAMIS_OK) << logs();
    const std::string answer(result.data());
    EXPECT_NE(answer.find("\"simulated\":true"), std::string::npos) << answer;
    EXPECT_TRUE(logged("com=1, baud=9600, timeout=5"));
    EXPECT_TRUE(logged("打开串口COM1成功"));
    EXPECT_TRUE(logged("握手成功..."));
    EXPECT_TRUE(logged("关闭串口成功"));
}

TEST_F(WindowsSerial, PortWithoutDeviceDoesNotOpen)
{
    writeSettings(R"({"mode":"COM42","timeout":1})");
    std::vector<char> result(ZELKAMIS_RESULT_CAPACITY, '#');
    EXPECT_EQ(doTransaction(R"({"CMD":"LOGON"})", result.data()), ZELKAMIS_ERR_OPEN);
    // The escaped literal is \\.\COM42, the device name the library logs when it opens a numbered
    // port.
    EXPECT_TRUE(logged("\\\\.\\COM42")) << logs();
}

} // namespace
