/*
 * Maps serial port names to the number kept as "ComNo" and to the text of the port list, and maps
 * a saved number back to a listed port.
 */
#include "comportitem.h"

#include <QRegularExpression>

namespace
{
// The device families the library tries, in its order, for COM<N>.
const char* const kLibraryFamilyOrder[] = { "ttyUSB", "ttyACM", "ttyS" };
} // namespace

QString comPortItem(const QString& portName)
{
    // Takes only the first run of digits: "ttyUSB10" gives "10", and "a1b2" gives "1".
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch match = digits.match(portName);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("0");
}

QString comPortItemText(const SerialPortEntry& port)
{
    if (port.description.isEmpty())
        return port.portName;
    return QStringLiteral("%1 (%2)").arg(port.portName, port.description);
}

int comPortIndexForNumber(const QList<SerialPortEntry>& ports, int number)
{
    const QString digits = QString::number(number);
    // Exact names in the library's family order come first. For number 0, with ttyS0 and ttyUSB0
    // both listed, ttyUSB0 wins.
    for (const char* family : kLibraryFamilyOrder) {
        const QString name = QLatin1String(family) + digits;
        for (int i = 0; i < ports.size(); ++i) {
            if (ports[i].portName == name)
                return i;
        }
    }
    // Otherwise any port with the same digits, such as "COM3" for 3. "ttyS03" gives "03" and does
    // not match.
    for (int i = 0; i < ports.size(); ++i) {
        if (comPortItem(ports[i].portName) == digits)
            return i;
    }
    return -1;
}
