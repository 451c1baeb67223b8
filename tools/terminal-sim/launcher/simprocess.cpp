#include "simprocess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

SimProcess::SimProcess(const std::string& executable, const std::vector<std::string>& options)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args = { executable, "--port", "0" };
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + executable);
    }
    output_ = ::fdopen(out[0], "r");
    if (output_ == nullptr || !readWhereItServes()) {
        stop();
        throw std::runtime_error("terminal-sim did not report where it serves");
    }
    drain_ = std::thread([this, stream = output_] {
        char line[512];
        while (std::fgets(line, sizeof line, stream) != nullptr) {
            // "#<n> request <size> bytes -> ...", one line per request frame.
            if (line[0] == '#' && std::strstr(line, " request ") != nullptr)
                ++requests_;
        }
    });
}

bool SimProcess::readWhereItServes()
{
    char line[512];
    if (std::fgets(line, sizeof line, output_) == nullptr)
        return false;
    if (std::sscanf(line, "listening on 127.0.0.1:%d", &port_) == 1)
        return true;
    constexpr char kSerialLine[] = "serial line on ";
    if (std::strncmp(line, kSerialLine, sizeof kSerialLine - 1) != 0)
        return false;
    device_ = line + sizeof kSerialLine - 1;
    device_.erase(device_.find_last_not_of("\r\n") + 1);
    return !device_.empty();
}

bool SimProcess::waitForRequests(int count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (requests_ < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

SimProcess::~SimProcess()
{
    stop();
}

void SimProcess::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (drain_.joinable())
        drain_.join();
    if (output_ != nullptr) {
        std::fclose(output_);
        output_ = nullptr;
    }
}
