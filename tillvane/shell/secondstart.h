#pragma once

class SingleInstance;

// The exit status of a start refused because another program serves its
// settings folder.
constexpr int kAlreadyRunningExitCode = 1;

// Ends a start whose claim of its settings folder failed: the messages held
// so far and the refusal go to stderr, the log is left alone. Returns the exit
// status: 0 when a window start had the running window shown, otherwise
// kAlreadyRunningExitCode.
int endSecondStart(const SingleInstance& instance);
