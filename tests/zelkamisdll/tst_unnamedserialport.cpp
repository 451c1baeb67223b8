// Settings that name no serial port never open one. The test gives the library a view
// of the machine in which the first serial port, /dev/ttyS0, is a pseudo-terminal of
// the test's own, and watches who opens it and what arrives on it.
#include "faketerminal.h"
#include "helperprocess.h"
#include "ptypair.h"
#include "tempdir.h"
#include "zelkamisdll.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace
{

constexpr char kFirstSerialPort[] = "/dev/ttyS0";

// Notes every open of a file from now on, through any path or mount that leads to it.
class OpenWatch
{
public:
    explicit OpenWatch(const std::string& path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("cannot watch " + path);
    }
    ~OpenWatch() { close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Whether the file was opened since the watch began; the events are queued as the
    // opens happen, so nothing needs to be waited for.
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

class ZelkamisUnnamedSerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!runsAsRoot())
            GTEST_SKIP() << "changing the view of /dev needs root";
        writeFile(slaveMountPoint, "");
    }

    // One transaction with these settings, in a mount namespace in which /dev holds
    // nothing but ttyS0, which is the test's pseudo-terminal.
    HelperRun transactionWith(const std::string& settings)
    {
        writeFile(dir.file("zelkamissetting.json"), settings);
        const std::string slave = pty.device();
        const std::string kept = slaveMountPoint;
        return runHelper(ZELKAMISDLL_CALLER, { dir.path(), dir.path(), "doTransaction", "{}" }, [&] {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount(slave.c_str(), kept.c_str(), nullptr, MS_BIND, nullptr) != 0
                || mount("none", "/dev", "tmpfs", 0, nullptr) != 0)
                return false;
            const int port = open(kFirstSerialPort, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            return port >= 0 && close(port) == 0
                && mount(kept.c_str(), kFirstSerialPort, nullptr, MS_BIND, nullptr) == 0;
        });
    }

    TempDir dir;
    PtyPair pty;
    const std::string slaveMountPoint = dir.file("slave");
};

TEST_F(ZelkamisUnnamedSerialPortTest, ModesWithoutAPortNeverOpenTheFirstPort)
{
    const struct {
        const char* settings;
        const char* logged;
    } cases[] = {
        { "{}", "no \"mode\" in the settings, no link opened" },
        { R"({"mode":"ETHX"})", "unknown \"mode\" ETHX in the settings, no link opened" },
        { R"({"mode":"COMX","timeout":1})", "unknown \"mode\" COMX in the settings, no link opened" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        removeLogs(dir.path());
        const OpenWatch watch(pty.device());
        const HelperRun run = transactionWith(c.settings);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(helperValue(run.output, "doTransaction"), std::to_string(ZELKAMIS_ERR_OPEN));
        EXPECT_NE(readLogs(dir.path()).find(c.logged), std::string::npos) << readLogs(dir.path());
        EXPECT_FALSE(watch.opened()) << "the port may not be opened";
        EXPECT_EQ(pty.receive(1, 100), "") << "nothing may reach the port";
    }
}

// The same view with a mode that names the port: the port is opened and the handshake
// reaches it, so the view and the watch are what the test says they are.
TEST_F(ZelkamisUnnamedSerialPortTest, ANamedPortIsOpened)
{
    const OpenWatch watch(pty.device());
    const HelperRun run = transactionWith(R"({"mode":"COM0","timeout":1})");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(watch.opened());
    EXPECT_EQ(helperValue(run.output, "doTransaction"), std::to_string(ZELKAMIS_ERR_RECEIVE));
    EXPECT_EQ(pty.receive(9, 1000), frameBytes("{99}"));
}

} // namespace
