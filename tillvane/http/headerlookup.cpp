/*
 * Scans every entry and compares names case-insensitively, so several spellings of one header each
 * add a value, in hash order.
 */
#include "headerlookup.h"

QStringList headerValuesAnyCase(const QHash<QString, QString>& headers, const QString& name)
{
    QStringList values;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            values.append(it.value());
    }
    return values;
}
