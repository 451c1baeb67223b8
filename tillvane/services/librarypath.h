#pragma once

#include <QString>

// Where a payment library named in the settings is loaded from: the rule of
// pathInFolder with the program's directory as the folder; "" (loading then
// fails) for "".
QString resolveLibraryPath(const QString& name, const QString& programDir);
QString resolveLibraryPath(const QString& name);
