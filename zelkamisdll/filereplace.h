#pragma once

#include <string>

// Replaces the whole content of the file at path, or creates it, keeping what the
// operating system knows about it: a symbolic link stays a link and its target is
// written, an existing file keeps its mode and owner, and a file the caller may not
// write is refused even where its folder would allow replacing it. On Windows the
// mode and owner are the file's attributes and access rules, and a read-only file is
// one the caller may not write.
//
// When the folder is writable the content goes to a temporary file beside the target,
// which is flushed and renamed over it, so a crash leaves the old or the new content.
// When only the file is writable it is rewritten in place: its space is reserved
// first, so a full disk leaves it unchanged. False on any failure; the file is then
// unchanged (in place, only an input/output error during the write can change it).
bool replaceFileContent(const std::string& path, const std::string& content);
