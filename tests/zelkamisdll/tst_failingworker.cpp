// Failing transactions leave no descriptor open, counted in a caller program of their
// own. A transaction whose receive worker cannot start fails with -3 and says why in
// the log; there the library runs as an unprivileged user whose process limit is used
// up, since the limit does not bind root.
#include "faketerminal.h"
#include "helperprocess.h"
#include "simprocess.h"
#include "tempdir.h"
#include "zelkamisdll.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Every value of key in a helper's output, in order.
std::vector<std::string> allValues(const std::string& output, const std::string& key)
{
    // Matches "key " at the start of a line, so a longer key that merely begins with key is not
    // taken.
    std::vector<std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

// A port of 127.0.0.1 that is bound but never listens: every connect to it is refused.
class RefusingPort
{
public:
    // Port 0 in the value-initialised address lets the kernel pick a free port, which getsockname
    // then reads back. The socket is bound but never listens, so connects to that port are refused
    // while this object lives.
    RefusingPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no port to refuse connections on");
        port_ = ntohs(address.sin_port);
    }
    // Closing releases the port, after which another process could take it.
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Ethernet settings for a local terminal, with a one-second timeout so the failing calls stay
// short.
std::string terminalAt(int port)
{
    return R"({"mode":"ETH","hostip":"127.0.0.1","timeout":1,"port":)" + std::to_string(port) + "}";
}

// Each case runs in a caller program of its own, which reports its open descriptor count before
// and after repeated failing transactions. The counts must match, and every call must return the
// error the case expects.
TEST(ZelkamisDescriptorLeakTest, FailingTransactionsLeaveNoDescriptorOpen)
{
    const RefusingPort refusing;
    // Terminal simulators that each misbehave in one way, one process per fault, all living until
    // the end of the test.
    const SimProcess silent(TERMINAL_SIM_EXECUTABLE, { "--fault", "silent" });
    const SimProcess badFrame(TERMINAL_SIM_EXECUTABLE, { "--fault", "bad-lrc" });
    const SimProcess refusedHandshake(TERMINAL_SIM_EXECUTABLE, { "--fault", "refuse-handshake" });
    const struct {
        const char* name;
        std::string settings;
        int calls;
        int expected;
    } cases[] = {
        { "connection refused", terminalAt(refusing.port()), 20, ZELKAMIS_ERR_OPEN },
        { "silent terminal", terminalAt(silent.port()), 3, ZELKAMIS_ERR_RECEIVE },
        { "bad frame", terminalAt(badFrame.port()), 20, ZELKAMIS_ERR_FRAME },
        { "handshake refused", terminalAt(refusedHandshake.port()), 10, ZELKAMIS_ERR_HANDSHAKE },
        { "serial device missing", R"({"mode":"COM3","device":"/dev/no-such-tty","timeout":1})", 20,
            ZELKAMIS_ERR_OPEN },
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("zelkamissetting.json"), c.settings);
        // The temporary folder is passed twice, then "openDescriptors" asks for the first count.
        std::vector<std::string> args = { dir.path(), dir.path(), "openDescriptors" };
        for (int i = 0; i < c.calls; ++i)
            args.insert(args.end(), { "doTransaction", "{}" });
        args.push_back("openDescriptors");

        // A non-zero exit of the helper stops this case before its output is read.
        const HelperRun run = runHelper(ZELKAMISDLL_CALLER, args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(allValues(run.output, "doTransaction"),
            std::vector<std::string>(static_cast<std::size_t>(c.calls), std::to_string(c.expected)));
        const std::vector<std::string> descriptors = allValues(run.output, "openDescriptors");
        // Exactly two counts are expected, one before the calls and one after them.
        ASSERT_EQ(descriptors.size(), 2u);
        EXPECT_EQ(descriptors[1], descriptors[0]) << "descriptors before and after the failing calls";
    }
}

// Leak checking needs a thread of its own at exit, which the used-up limit forbids.
class LeakCheckOffForChildren
{
public:
    // Appends detect_leaks=0 to any existing ASAN_OPTIONS, joined by a colon, so the child
    // processes inherit it. The destructor restores the old value, or removes the variable if
    // there was none.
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
    // Switching to the nobody user needs root, so any other user skips the test.
    if (!runsAsRoot())
        GTEST_SKIP() << "switching to another user needs root";
    TempDir dir;
    // World-writable so that the child, once it is nobody, can still read the settings and write
    // its log there.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    // The terminal is given frames to send, but the library should close each connection before
    // exchanging any data.
    FakeTerminal terminal({ sendFrame("{00}"), sendFrame("{}") });
    writeFile(dir.file("zelkamissetting.json"),
        R"({"mode":"ETH","hostip":"127.0.0.1","timeout":2,"port":)" + std::to_string(terminal.port()) + "}");

    const LeakCheckOffForChildren leakCheckOff;
    // The lambda runs in the child before the library starts and switches it to nobody, so the
    // used-up process limit binds.
    const HelperRun run = runHelper(ZELKAMISDLL_CALLER,
        { dir.path(), dir.path(), "openDescriptors", "limitThreads", "doTransaction", "{}", "doTransaction",
            "{}", "doTransaction", "{}", "openDescriptors" },
        [] { return becomeUser(kNobodyUid, kNobodyGid); });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The helper must report 0 for limitThreads, or the transactions below did not run under the
    // used-up limit.
    ASSERT_EQ(helperValue(run.output, "limitThreads"), "0");

    EXPECT_EQ(allValues(run.output, "doTransaction"),
        std::vector<std::string>(3, std::to_string(ZELKAMIS_ERR_OPEN)));
    const std::vector<std::string> descriptors = allValues(run.output, "openDescriptors");
    ASSERT_EQ(descriptors.size(), 2u);
    // Three failing calls leave the same descriptor count as before them.
    EXPECT_EQ(descriptors[1], descriptors[0]) << "descriptors before and after three failing calls";
    // Each call did connect: the terminal may accept the connections only now.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 10 ms for up to five seconds, since the terminal may only now have accepted the
    // connections.
    while (terminal.connections() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(terminal.connections(), 3);
    const std::string logs = readLogs(dir.path());
    // The log has to say why the call failed inside the library.
    EXPECT_NE(logs.find("doTransaction failed inside the library: "), std::string::npos) << logs;
}

} // namespace
