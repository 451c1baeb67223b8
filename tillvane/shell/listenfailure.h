#pragma once

#include <QAbstractSocket>
#include <QString>

// What the window and the tray say when the service could not listen on port:
// the port and the reason, in the operator's words for the usual causes (a
// port another program holds, a port below 1024 without the right to use it),
// otherwise the system's own description (systemText).
QString listenFailureText(quint16 port, QAbstractSocket::SocketError error, const QString& systemText);

// The same for a port the service never listens on (see servicePort).
QString invalidServicePortText(int port);
