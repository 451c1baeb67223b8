#pragma once

#include <QtGlobal>

// Until the program knows that it is the only one running from its folder,
// messages are held in memory: a later start that only hands over to the
// running program must leave the log alone.

// Installs the handler that holds every message (a fatal one also goes to
// stderr at once). Call before the application object exists.
void holdLogMessages();

// Installs handler and hands it the held messages, in their order.
void releaseLogMessages(QtMessageHandler handler);

// Writes the held messages to stderr instead and installs Qt's own handler.
void sendHeldLogMessagesToStderr();
