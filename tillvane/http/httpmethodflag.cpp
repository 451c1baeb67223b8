/*
 * Maps method names to route bits: each name's bit is 1 shifted by its index in httpMethodNames,
 * so that list's order must match the enum.
 */
#include "httpmethodflag.h"

#include <QHash>

const QStringList& httpMethodNames()
{
    static const QStringList names {
        QStringLiteral("GET"),
        QStringLiteral("POST"),
        QStringLiteral("HEAD"),
        QStringLiteral("OPTIONS"),
        QStringLiteral("PUT"),
        QStringLiteral("PATCH"),
        QStringLiteral("DELETE"),
        QStringLiteral("TRACE"),
        QStringLiteral("CONNECT"),
    };
    return names;
}

int methodFlag(const QString& method)
{
    // Built once, on first call; e.g. "put" is upper-cased to PUT, found at index 4, and gets 1 <<
    // 4 = 16, which is HTTP_PUT.
    static const QHash<QString, int> flags = [] {
        QHash<QString, int> byName { { QStringLiteral("ALL"), HTTP_ALL } };
        const QStringList& names = httpMethodNames();
        for (int i = 0; i < names.size(); ++i)
            byName.insert(names.at(i), 1 << i);
        return byName;
    }();
    return flags.value(method.toUpper(), 0);
}
