#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Values of every header whose name matches name whatever its case: the
// headers that frame a request are found however a client writes them, while
// the table itself keeps names as received.
QStringList headerValuesAnyCase(const QHash<QString, QString>& headers, const QString& name);
