/* Replacing a file's whole content. Platform specific. */
#ifndef WELKRIN_FILEREPLACE_H
#define WELKRIN_FILEREPLACE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the content of the file at path with data, or creates it (private to its
 * owner; on Windows with the access rules its folder gives). A symbolic link stays a
 * link and the file it names is written; an existing file keeps its mode and owner
 * (on Windows its attributes and access rules); a file the caller may not write, a
 * read-only one included, is refused even where its folder would allow replacing it.
 *
 * When the folder is writable the data goes to a temporary file beside the target,
 * which is flushed and renamed over it, so a crash leaves the old or the new content.
 * When only the file is writable it is rewritten in place, its space reserved first
 * so that a full disk leaves it unchanged. False on any failure; path is then
 * unchanged (in place, only an input/output error during the write can change it). */
bool replaceFileContent(const char* path, const char* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif
