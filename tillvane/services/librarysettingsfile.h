#pragma once

#include <QString>

// The terminal library keeps its communication settings in
// "zelkamissetting.json" in its settings directory, and its setters only
// change a file that exists. Creates that file as an empty JSON object when
// there is none, so the setters work on a first run; an existing file is left
// as it is. False (and a warning naming the file) when it cannot be created.
bool ensureLibrarySettingsFile(const QString& directory);
