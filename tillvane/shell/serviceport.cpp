/*
 * Accepts ports from 1 to 65535 and narrows them to quint16. Text is trimmed and parsed first.
 */
#include "serviceport.h"

namespace
{
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
}

std::optional<quint16> servicePort(int port)
{
    if (port < kLowestPort || port > kHighestPort)
        return std::nullopt;
    return static_cast<quint16>(port);
}

std::optional<quint16> servicePortFromText(const QString& text)
{
    bool isNumber = false;
    // Text such as "80x" is not a number and gives nothing; " 8080 " gives 8080; "70000" parses
    // but is out of range.
    const int port = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return servicePort(port);
}

QString servicePortRangeMessage()
{
    return QStringLiteral("服务端口必须是%1到%2之间的数字，配置未保存。").arg(kLowestPort).arg(kHighestPort);
}
