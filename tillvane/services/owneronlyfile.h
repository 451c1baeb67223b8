#pragma once

#include <QString>

// Creates the file at path when it is missing and makes it readable and
// writable by its owner only. False, with the system's reason, when the file
// cannot be opened for writing.
bool prepareOwnerOnlyFile(const QString& path, QString* reason);
