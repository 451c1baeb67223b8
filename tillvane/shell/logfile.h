#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the log writer needs of the platform: the clock and appending to a file.

// The local wall-clock time now, with its offset from UTC. Reading it does not
// look the time zone up again on every call.
QDateTime currentLocalTime();

// A path in the form the file system takes, made once and used for many appends.
QByteArray nativeFilePath(const QString& path);

// Appends bytes to the file at nativePath, creating the file when it is missing:
// one open, one write and one close, so that a whole line lands in one piece.
// False only when the file cannot be opened; bytes that cannot be written are
// lost, as the log has nowhere to report it.
bool appendToFile(const QByteArray& nativePath, const QByteArray& bytes);
