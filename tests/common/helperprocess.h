#pragma once

// Runs a small helper program that calls a library, so that a test can run the
// library as another user or with a changed view of the file system.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The unprivileged account every Linux system has.
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

struct HelperRun {
    int exitCode = -1; // -1 when the helper did not end by itself in time
    std::string output; // what it wrote to its standard output
};

// Runs program with args and waits at most timeoutSeconds for it to end; a helper
// that has not ended by then is killed. prepareChild runs in the child between fork
// and exec (system calls only: no allocation, no locks); false ends the child with
// exit code 127.
HelperRun runHelper(const std::string& program, const std::vector<std::string>& args,
    const std::function<bool()>& prepareChild = {}, int timeoutSeconds = 60);

// For prepareChild: drops every group and becomes uid/gid for good.
bool becomeUser(uid_t uid, gid_t gid);

// Whether the test runs with the rights to switch users and change mounts.
bool runsAsRoot();

// The line of a helper's output that starts with key and a blank, without them; "" when none.
std::string helperValue(const std::string& output, const std::string& key);
