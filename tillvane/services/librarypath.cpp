/*
 * Resolves a library name against a folder, which by default is the running program's directory as
 * QCoreApplication reports it.
 */
#include "librarypath.h"

#include "pathinfolder.h"

#include <QCoreApplication>

QString resolveLibraryPath(const QString& name, const QString& programDir)
{
    return pathInFolder(name, programDir);
}

QString resolveLibraryPath(const QString& name)
{
    return resolveLibraryPath(name, QCoreApplication::applicationDirPath());
}
