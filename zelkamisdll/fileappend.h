#pragma once

#include <string>

// Appends bytes to the file at path, creating the file when it is missing: one
// open, one write and one close, so that a whole log entry lands in one piece.
// False only when the file cannot be opened; bytes that cannot be written are
// lost, as the log never reports its own failures.
bool appendToFile(const std::string& path, const std::string& bytes);
