#include "dialogenvironment.h"

#include <QSerialPortInfo>
#include <QSystemTrayIcon>

// The real machine queries behind DialogEnvironment's defaults: each serial port Qt finds now
// becomes one entry of its name, description and system location.
QList<SerialPortEntry> DialogEnvironment::availableSerialPorts()
{
    QList<SerialPortEntry> entries;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        entries.append({ port.portName(), port.description(), port.systemLocation() });
    return entries;
}

bool DialogEnvironment::isSystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
