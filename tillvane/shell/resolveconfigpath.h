#pragma once

#include <QString>

// Turns a relative file name such as "./server.ini" into a path inside the
// program's settings folder (FileLocations: beside the program when its folder
// can be written). A name with a drive letter ("C:/x.ini") is kept as it is.
// Needs the application object to exist.
QString resolveConfigPath(const QString& name);
