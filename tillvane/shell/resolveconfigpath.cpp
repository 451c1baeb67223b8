#include "resolveconfigpath.h"

#include "filelocations.h"
#include "pathinfolder.h"

QString resolveConfigPath(const QString& name)
{
    // An empty name stays empty without asking where the settings folder is.
    if (name.isEmpty())
        return QString();
    return pathInFolder(name, FileLocations::current().settingsDirectory());
}
