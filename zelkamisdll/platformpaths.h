#pragma once

#include <string>

// Directory of the loaded library file itself, without a trailing separator.
std::string libraryFileDirectory();

// The system's directory for temporary files, without a trailing separator.
std::string systemTempDirectory();

// name inside directory: the platform's separator between them, unless the
// directory already ends in a separator ('/', and on Windows also '\').
std::string joinPath(const std::string& directory, const std::string& name);
