/*
 * Sets up MisServiceForKovra tests against the recording library. writeConfig fills the POS_INFO
 * section of CommunicationConfig.ini in a folder beside the test program, and makeService builds a
 * service from that file, so the config must be written before the service is made. The library's
 * results are scripted through environment variables that the constructor and destructor both
 * clear. Its calls go to a trace file named by KOVRAMIS_DOUBLE_TRACE. sendToService wraps a path,
 * body, method and headers into an HttpRequest and returns the response the service filled in.
 */
#include "kovramisdoublesetup.h"

#include "httprequest.h"
#include "misserviceforkovra.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace
{

const char kConfigName[] = "CommunicationConfig.ini";
// These four variables are cleared together. The trace variable is handled on its own because it
// must stay set for the whole life of the set-up.
const char* const kScriptVariables[] = { "KOVRAMIS_DOUBLE_RESULT_CODE", "KOVRAMIS_DOUBLE_RESULT_TEXT",
    "KOVRAMIS_DOUBLE_HANDSHAKE_RESULT", "KOVRAMIS_DOUBLE_START_DELAY_MS" };

void clearScript()
{
    for (const char* variable : kScriptVariables)
        qunsetenv(variable);
}

} // namespace

const QByteArray KovraMisDoubleSetup::tcpSettings
    = "CommunityType=1\nIp=10.1.2.3\nPort=40000\nTransTimeout=60\n";

KovraMisDoubleSetup::KovraMisDoubleSetup()
{
    // Clearing first stops values left in the process environment by an earlier set-up from
    // steering this one.
    clearScript();
    qputenv("KOVRAMIS_DOUBLE_TRACE", QFile::encodeName(m_traceFolder.filePath(QStringLiteral("trace.txt"))));
}

KovraMisDoubleSetup::~KovraMisDoubleSetup()
{
    clearScript();
    qunsetenv("KOVRAMIS_DOUBLE_TRACE");
}

bool KovraMisDoubleSetup::isValid() const
{
    return m_settingsFolder.isValid() && m_traceFolder.isValid();
}

void KovraMisDoubleSetup::writeConfig(Library library, const QByteArray& settingsLines) const
{
    // Written through QSettings, whose in-process cache of the file could
    // otherwise miss a rewrite of the same size within the same moment.
    QSettings settings(m_settingsFolder.filePath(kConfigName), QSettings::IniFormat);
    // Clearing drops keys from an earlier writeConfig, so a key left out this time is really
    // absent.
    settings.clear();
    settings.beginGroup(QStringLiteral("POS_INFO"));
    settings.setValue(QStringLiteral("DllName"), ProgramFolder::programRelativeName(libraryPath(library)));
    // Each "key=value" line becomes a key in POS_INFO; "Port=40000" gives key "Port" with value
    // "40000". Lines with no '=' or starting with '=' are skipped, as is the empty piece after a
    // trailing newline.
    for (const QByteArray& line : settingsLines.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            settings.setValue(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    settings.endGroup();
    // Syncing puts the file on disk now, before makeService's service reads it.
    settings.sync();
}

std::unique_ptr<MisServiceForKovra> KovraMisDoubleSetup::makeService(TransactionJournal* journal) const
{
    return std::make_unique<MisServiceForKovra>(m_settingsFolder.relativeName(kConfigName), journal);
}

QString KovraMisDoubleSetup::libraryPath(Library library) const
{
    switch (library) {
    case Library::Full:
        return QStringLiteral(KOVRAMIS_DOUBLE_FILE);
    case Library::Partial:
        return QStringLiteral(KOVRAMIS_DOUBLE_PARTIAL_FILE);
    case Library::Missing:
        break;
    }
    // Library::Missing falls through to a name in the settings folder that this set-up never
    // writes.
    return m_settingsFolder.filePath(QStringLiteral("libnosuchlibrary.so"));
}

void KovraMisDoubleSetup::scriptResult(int code, const QByteArray& text) const
{
    qputenv("KOVRAMIS_DOUBLE_RESULT_CODE", QByteArray::number(code));
    qputenv("KOVRAMIS_DOUBLE_RESULT_TEXT", text);
}

void KovraMisDoubleSetup::scriptHandshake(int result) const
{
    qputenv("KOVRAMIS_DOUBLE_HANDSHAKE_RESULT", QByteArray::number(result));
}

void KovraMisDoubleSetup::scriptStartDelay(int milliseconds) const
{
    qputenv("KOVRAMIS_DOUBLE_START_DELAY_MS", QByteArray::number(milliseconds));
}

QStringList KovraMisDoubleSetup::trace() const
{
    QFile file(m_traceFolder.filePath(QStringLiteral("trace.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without a trace file, before any call or after clearTrace, the result is an empty list.
    // Empty lines are dropped.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void KovraMisDoubleSetup::clearTrace() const
{
    QFile::remove(m_traceFolder.filePath(QStringLiteral("trace.txt")));
}

HttpResponse sendToService(MisServiceForKovra& service, const QString& path, const QByteArray& body,
    const QString& method, const QHash<QString, QString>& headers)
{
    HttpRequest request;
    request.setHeaders(headers);
    request.setMethod(method);
    request.setUrl(QUrl(path));
    request.setVersion(QStringLiteral("HTTP/1.1"));
    request.setBody(QString::fromUtf8(body));
    // The response is built against the request it answers before handle fills it in.
    HttpResponse response(&request);
    service.handle(&request, &response);
    return response;
}
