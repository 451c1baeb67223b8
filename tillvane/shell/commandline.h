#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for. Without any it opens its window (or
// sits in the tray); "--headless" serves without a window or a tray icon.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    // Set for an unknown option or a stray argument.
    QString error;

    // arguments[0] is the program itself and is not looked at.
    static CommandLine parse(const QStringList& arguments);

    static QString usage();
    // "tillvane <version>".
    static QString versionText();
};

// The exit status for arguments or settings the program cannot run with.
constexpr int kCannotRunExitCode = 2;
