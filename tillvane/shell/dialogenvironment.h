#pragma once

#include "comportitem.h"

#include <QList>

#include <functional>

// What the settings window asks of the machine it runs on: the serial ports
// present now, and whether the desktop has a system tray to hide in.
struct DialogEnvironment {
    std::function<QList<SerialPortEntry>()> serialPorts = availableSerialPorts;
    std::function<bool()> systemTrayAvailable = isSystemTrayAvailable;

    static QList<SerialPortEntry> availableSerialPorts();
    static bool isSystemTrayAvailable();
};
