/*
 * Forks, lets the child drop to user and group 65534 when it runs as root, runs check in the
 * child, and turns the child's exit status into a bool.
 */
#include "unprivilegedrun.h"

#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr uid_t kNobody = 65534;

} // namespace

bool runUnprivileged(const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Failing to drop privileges exits 2 and a false check exits 1; only status 0 counts as
        // true.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
