#pragma once

#include <functional>

// Runs check in a child process; when this process is root, the child first
// becomes the unprivileged user "nobody" (65534), so that file permissions
// hold for it. True when check returned true in the child. Files the child
// must reach need to be reachable by that user.
bool runUnprivileged(const std::function<bool()>& check);
