#pragma once

#include <QString>

// Where a file named in the settings lies, given the folder that relative
// names start from:
//  "./name"           -> the folder followed by "/name";
//  "D:..." (drive)    -> the name unchanged;
//  "/abs" or "name"   -> the folder, then "/" unless the name already starts
//                        with one, then the name;
//  ""                 -> "".
QString pathInFolder(const QString& name, const QString& folder);
