/*
 * Reads and writes the HTTP_INFO group of server.ini through QSettings. load() places the file in
 * the settings folder, reads every value and keeps a copy of the ones save() can write. The
 * setters change only the values in memory. save() writes a key only when it differs from that
 * copy, or every key when the file is missing, and refreshes the copy only after the file has
 * synced.
 */
#include "serversettings.h"

#include "resolveconfigpath.h"
#include "syncsettingsfile.h"

#include <QFile>
#include <QSettings>

namespace
{
const char kGroup[] = "HTTP_INFO";
const char kStartWithOSKey[] = "StartWithOS";
const char kPortKey[] = "Port";
const char kAllowedHostsKey[] = "AllowedHosts";
const char kAllowedOriginsKey[] = "AllowedOrigins";

// QSettings reads an unquoted value with commas as a list of texts.
QStringList listValue(const QVariant& value)
{
    // Example: AllowedHosts=alpha, beta comes back as the list "alpha", " beta"; joining with
    // commas and splitting again gives "alpha" and "beta".
    return ServerSettings::splitList(value.type() == QVariant::StringList
            ? value.toStringList().join(QLatin1Char(','))
            : value.toString());
}
}

ServerSettings::ServerSettings()
{
    load(QStringLiteral("./server.ini"));
}

bool ServerSettings::load(const QString& name)
{
    // The path is kept before the existence check, so save() writes here even after a failed load.
    m_filePath = resolveConfigPath(name);
    if (m_filePath.isEmpty() || !QFile::exists(m_filePath))
        return false;

    m_loaded = true;
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    m_startWithOS = settings.value(kStartWithOSKey, true).toBool();
    m_port = settings.value(kPortKey, 8888).toInt();
    // TimeOut is read here but save() never writes it.
    m_timeOut = settings.value("TimeOut", 180).toInt();
    m_allowedHosts = listValue(settings.value(kAllowedHostsKey));
    m_allowedOrigins = listValue(settings.value(kAllowedOriginsKey));
    settings.endGroup();
    // This copy is what save() compares with.
    m_savedPort = m_port;
    m_savedStartWithOS = m_startWithOS;
    m_savedAllowedOrigins = m_allowedOrigins;
    return true;
}

void ServerSettings::save()
{
    // A missing file gets every key, so the new file holds the full set.
    const bool everyKey = !QFile::exists(m_filePath);
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    if (everyKey || m_port != m_savedPort)
        settings.setValue(kPortKey, m_port);
    if (everyKey || m_startWithOS != m_savedStartWithOS)
        settings.setValue(kStartWithOSKey, m_startWithOS);
    if (everyKey || m_allowedOrigins != m_savedAllowedOrigins) {
        // An empty list removes the key instead of leaving an empty value.
        if (m_allowedOrigins.isEmpty())
            settings.remove(kAllowedOriginsKey);
        else
            settings.setValue(kAllowedOriginsKey, m_allowedOrigins.join(QLatin1String(", ")));
    }
    settings.endGroup();
    // The copy is refreshed only when the sync succeeds, so keys from a failed write are written
    // again on the next save.
    if (syncSettingsFile(settings)) {
        m_savedPort = m_port;
        m_savedStartWithOS = m_startWithOS;
        m_savedAllowedOrigins = m_allowedOrigins;
    }
}

QHostAddress ServerSettings::hostAddress() const
{
    return QHostAddress(QHostAddress::LocalHost);
}

int ServerSettings::port() const
{
    return m_port;
}

void ServerSettings::setPort(quint16 port)
{
    m_port = port;
}

bool ServerSettings::startWithOS() const
{
    return m_startWithOS;
}

void ServerSettings::setStartWithOS(bool on)
{
    m_startWithOS = on;
}

int ServerSettings::timeOut() const
{
    return m_timeOut;
}

QStringList ServerSettings::allowedHosts() const
{
    return m_allowedHosts;
}

QStringList ServerSettings::allowedOrigins() const
{
    return m_allowedOrigins;
}

void ServerSettings::setAllowedOrigins(const QStringList& origins)
{
    m_allowedOrigins = origins;
}

RequestPolicy ServerSettings::requestPolicy() const
{
    return RequestPolicy(m_allowedHosts, m_allowedOrigins);
}

QStringList ServerSettings::splitList(const QString& text)
{
    QStringList entries;
    // Example: " a, ,b " gives "a" and "b"; empty text gives an empty list.
    for (const QString& entry : text.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    return entries;
}

bool ServerSettings::isLoaded() const
{
    return m_loaded;
}

QString ServerSettings::filePath() const
{
    return m_filePath;
}
