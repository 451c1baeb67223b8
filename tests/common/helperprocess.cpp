/*
 * Runs a helper with fork and execv, with its standard output led through a pipe that the parent
 * reads until end of file or a deadline. A helper still running at the deadline is killed, and the
 * child is reaped in every case after fork. becomeUser serves as a prepareChild step, and
 * helperValue picks one "key value" line out of the collected output.
 */
#include "helperprocess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>

namespace
{

int waitChild(pid_t child)
{
    int status = 0;
    // Retries waitpid on EINTR; a child ended by a signal, or a failed wait, gives -1.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

HelperRun runHelper(const std::string& program, const std::vector<std::string>& args,
    const std::function<bool()>& prepareChild, int timeoutSeconds)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps both ends out of the helper; dup2 gives the child's stdout a copy without
    // that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // This runs after dup2, so a user switch applies to the exec that follows.
        if (prepareChild && !prepareChild())
            ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);

    HelperRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry { out[0], POLLIN, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[4096];
        const ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // read returns 0 only once every write end is closed, which is why the parent closed its
        // own above. A read error also ends the loop as if the helper had finished.
        if (got <= 0)
            ended = true;
        else
            run.output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    // ended only means the output reached its end; waitChild then waits for the exit itself with
    // no deadline.
    if (!ended)
        ::kill(child, SIGKILL);
    const int exitCode = waitChild(child);
    run.exitCode = ended ? exitCode : -1;
    return run;
}

bool becomeUser(uid_t uid, gid_t gid)
{
    // The groups and the group id change first, while the process still has the right to change
    // them.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

std::string helperValue(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The line must start with the key and a blank: key "uid" matches "uid 65534" and gives
        // "65534", but does not match "uidx 1".
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}
