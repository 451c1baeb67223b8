#pragma once

#include <QString>

#include <optional>

// The service listens on a TCP port of 1 to 65535; port 0 would make the
// system pick any free port, where no shop software looks. port narrowed to
// the type the server listens with, or nothing when it is outside that range.
std::optional<quint16> servicePort(int port);

// The port typed into the window, or nothing when the text (trimmed) is not a
// number in that range.
std::optional<quint16> servicePortFromText(const QString& text);

// What the window says when a typed port is refused.
QString servicePortRangeMessage();
