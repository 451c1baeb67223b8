#pragma once

#include <QByteArray>
#include <QString>

// Appending to the log's files, the part of the log writer that differs by platform.

// A path in the form the file system takes, made once and used for many appends.
QByteArray nativeFilePath(const QString& path);

// Appends bytes to the file at nativePath, creating the file when it is missing:
// one open, one write and one close, so that a whole line lands in one piece.
// False only when the file cannot be opened; bytes that cannot be written are
// lost, as the log has nowhere to report it.
bool appendToFile(const QByteArray& nativePath, const QByteArray& bytes);
