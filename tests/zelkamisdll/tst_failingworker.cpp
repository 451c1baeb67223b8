// A transaction whose receive worker cannot start fails with -3, says why in the log
// and closes its connection: repeated failing calls leave no descriptor open. The
// library runs as an unprivileged user whose process limit is used up, since the
// limit does not bind root.
#include "faketerminal.h"
#include "helperprocess.h"
#include "tempdir.h"
#include "zelkamisdll.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Every value of key in a helper's output, in order.
std::vector<std::string> allValues(const std::string& output, const std::string& key)
{
    std::vector<std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

// Leak checking needs a thread of its own at exit, which the used-up limit forbids.
class LeakCheckOffForChildren
{
public:
    LeakCheckOffForChildren()
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        hadOptions_ = options != nullptr;
        saved_ = hadOptions_ ? options : "";
        ::setenv("ASAN_OPTIONS", (saved_ + (saved_.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    }
    ~LeakCheckOffForChildren()
    {
        if (hadOptions_)
            ::setenv("ASAN_OPTIONS", saved_.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
    }

private:
    bool hadOptions_ = false;
    std::string saved_;
};

TEST(ZelkamisFailingWorkerTest, ConnectionIsClosedWhenTheReceiveWorkerCannotStart)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "switching to another user needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    FakeTerminal terminal({ sendFrame("{00}"), sendFrame("{}") });
    writeFile(dir.file("zelkamissetting.json"),
        R"({"mode":"ETH","hostip":"127.0.0.1","timeout":2,"port":)" + std::to_string(terminal.port()) + "}");

    const LeakCheckOffForChildren leakCheckOff;
    const HelperRun run = runHelper(ZELKAMISDLL_CALLER,
        { dir.path(), dir.path(), "openDescriptors", "limitThreads", "doTransaction", "{}", "doTransaction", "{}",
            "doTransaction", "{}", "openDescriptors" },
        [] { return becomeUser(kNobodyUid, kNobodyGid); });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(helperValue(run.output, "limitThreads"), "0");

    EXPECT_EQ(allValues(run.output, "doTransaction"), std::vector<std::string>(3, std::to_string(ZELKAMIS_ERR_OPEN)));
    const std::vector<std::string> descriptors = allValues(run.output, "openDescriptors");
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[1], descriptors[0]) << "descriptors before and after three failing calls";
    // Each call did connect: the terminal may accept the connections only now.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (terminal.connections() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(terminal.connections(), 3);
    const std::string logs = readLogs(dir.path());
    EXPECT_NE(logs.find("doTransaction failed inside the library: "), std::string::npos) << logs;
}

} // namespace
