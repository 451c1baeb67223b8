// The shared library on a till without the Bluetooth library: it loads, runs TCP
// transactions, and only a Bluetooth link reports that the library is missing.
#include "faketerminal.h"
#include "helperprocess.h"
#include "tempdir.h"
#include "zelkamisdll.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace
{

// The soname that dlopen looks up to find the file that the second test hides.
constexpr char kBluetoothLibrary[] = "libbluetooth.so.3";
// Left open after "port": so that each test appends the fake terminal's port and the closing
// brace.
const std::string kEthernetSettings = R"({"mode":"ETH","hostip":"127.0.0.1","timeout":2,"port":)";
constexpr char kBluetoothSettings[] = R"({"mode":"BT","mac":"00:1A:7D:DA:71:13","timeout":1})";

// Where the Bluetooth library of this machine lives; "" when it has none.
std::string bluetoothLibraryFile()
{
    void* library = dlopen(kBluetoothLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return {};
    link_map* map = nullptr;
    std::string file;
    char resolved[PATH_MAX];
    // The link map's l_name is resolved with realpath, so the bind mount below targets the library
    // file itself by its absolute path.
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && realpath(map->l_name, resolved) != nullptr)
        file = resolved;
    dlclose(library);
    return file;
}

class ZelkamisWithoutBluetoothTest : public ::testing::Test
{
protected:
    TempDir dir;
};

TEST_F(ZelkamisWithoutBluetoothTest, TcpTransactionsLeaveTheBluetoothLibraryUnloaded)
{
    FakeTerminal terminal({ sendFrame("{00}"), sendFrame(R"({"ok":1})") });
    // The helper takes the settings folder and the log folder, both the temporary directory here,
    // then commands with their arguments, run in order. bluetoothLoaded reports whether the
    // Bluetooth library is in the process.
    const HelperRun run = runHelper(ZELKAMISDLL_CALLER,
        { dir.path(), dir.path(), "initialization", kEthernetSettings + std::to_string(terminal.port()) + "}",
            "doTransaction", "{}", "bluetoothLoaded" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(helperValue(run.output, "doTransaction"), "0");
    EXPECT_EQ(helperValue(run.output, "answer"), R"({"ok":1})");
    // A TCP transaction alone must not pull the Bluetooth library into the process.
    EXPECT_EQ(helperValue(run.output, "bluetoothLoaded"), "0");
}

TEST_F(ZelkamisWithoutBluetoothTest, RunsWhereTheBluetoothLibraryIsMissing)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "hiding a system library needs root";
    const std::string library = bluetoothLibraryFile();
    if (library.empty())
        GTEST_SKIP() << "this machine has no Bluetooth library to hide";
    // An empty file mounted over the library, in a mount namespace of the helper's own.
    const std::string empty = dir.file("empty");
    writeFile(empty, "");

    FakeTerminal terminal({ sendFrame("{00}"), sendFrame(R"({"ok":1})") });
    const std::vector<std::string> args = { dir.path(), dir.path(), "initialization",
        kEthernetSettings + std::to_string(terminal.port()) + "}", "doTransaction", "{}", "bluetoothLoaded",
        "initialization", kBluetoothSettings, "doTransaction", "{}" };
    const HelperRun run = runHelper(ZELKAMISDLL_CALLER, args, [&] {
        // Making / recursively private keeps the bind mount inside the helper's namespace, so the
        // rest of the machine still sees the real library.
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount(empty.c_str(), library.c_str(), nullptr, MS_BIND, nullptr) == 0;
    });
    ASSERT_EQ(run.exitCode, 0) << "the library must load without the Bluetooth library\n" << run.output;

    const std::string transactions = run.output;
    // The output is split at bluetoothLoaded, so the doTransaction value before it belongs to the
    // TCP call and the one after it to the Bluetooth call.
    const std::size_t bluetoothPart = transactions.find("bluetoothLoaded");
    ASSERT_NE(bluetoothPart, std::string::npos) << transactions;
    EXPECT_EQ(helperValue(transactions.substr(0, bluetoothPart), "doTransaction"), "0");
    EXPECT_EQ(helperValue(transactions, "answer"), R"({"ok":1})");
    EXPECT_EQ(
        helperValue(transactions.substr(bluetoothPart), "doTransaction"), std::to_string(ZELKAMIS_ERR_OPEN));
    const std::string logs = readLogs(dir.path());
    // The Bluetooth call must fail with ZELKAMIS_ERR_OPEN and log that its library is missing.
    EXPECT_NE(logs.find("bluetoothOpen, Bluetooth library missing: "), std::string::npos) << logs;
}

} // namespace
