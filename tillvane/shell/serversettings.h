#pragma once

#include "requestpolicy.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The service settings in section "HTTP_INFO" of server.ini beside the
// program: the listening port, whether to start with the system, and the host
// names and web origins allowed besides the loopback names (comma-separated
// lists "AllowedHosts" and "AllowedOrigins").
class ServerSettings
{
public:
    // Starts from the defaults, then loads "./server.ini".
    ServerSettings();

    // Reads the file named by name (placed beside the program); false when
    // there is no such file, in which case every value stays as it was.
    // A later save() writes to this file either way.
    bool load(const QString& name);

    // Writes "Port", "StartWithOS" and "AllowedOrigins" (removed when the list
    // is empty), each only when it changed since the load or the last save
    // (all when the file does not exist yet); other keys, and an unchanged
    // key edited by hand meanwhile, stay as the file holds them.
    void save();

    // Always the loopback address: the file's "HostIp" is not used.
    QHostAddress hostAddress() const;

    // The number as the file holds it, also one outside the range the service
    // listens on (see servicePort), so that it is refused rather than wrapped.
    int port() const;
    void setPort(quint16 port);

    bool startWithOS() const;
    void setStartWithOS(bool on);

    int timeOut() const;

    // Read from the file only.
    QStringList allowedHosts() const;

    QStringList allowedOrigins() const;
    void setAllowedOrigins(const QStringList& origins);

    // What the server lets through: the allowed hosts and origins above.
    RequestPolicy requestPolicy() const;

    // Entries of a comma-separated list, without blanks around them; empty
    // entries are dropped.
    static QStringList splitList(const QString& text);

    // Whether a load found its file.
    bool isLoaded() const;
    // The file of the last load, found or not.
    QString filePath() const;

private:
    int m_port = 8888;
    bool m_startWithOS = true;
    int m_timeOut = 180;
    QStringList m_allowedHosts;
    QStringList m_allowedOrigins;
    bool m_loaded = false;
    QString m_filePath;
    // The values as loaded or last written.
    int m_savedPort = m_port;
    bool m_savedStartWithOS = m_startWithOS;
    QStringList m_savedAllowedOrigins;
};
