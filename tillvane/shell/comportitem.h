#pragma once

#include <QList>
#include <QString>

// One serial port as the system lists it.
struct SerialPortEntry {
    QString portName; // "ttyUSB0", "COM3"
    QString description; // "FT232R USB UART"; may be empty
    QString systemLocation; // "/dev/ttyUSB0": the device the library opens
};

// The port number kept as "ComNo" for a port name: its first run of digits
// ("COM3" -> "3", "ttyUSB0" -> "0"), or "0" for a name without digits.
QString comPortItem(const QString& portName);

// The text the port list shows for a port: its name and, when the system
// has one, its description ("ttyUSB0 (FT232R USB UART)").
QString comPortItemText(const SerialPortEntry& port);

// The entry of ports that a saved "ComNo" without a saved device stands for:
// among the ports with that number, the one the library opens for COM<N>
// (a USB adapter before an ACM modem before a built-in port); -1 for none.
int comPortIndexForNumber(const QList<SerialPortEntry>& ports, int number);
