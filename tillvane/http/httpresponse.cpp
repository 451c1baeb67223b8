/*
 * Builds an answer's status, headers and body text for the encoder. A new response starts with
 * Content-Length 0 and the reason phrase for its default status. Setters return the response so
 * that calls chain, and the reference accessors let callers edit fields in place.
 */
#include "httpresponse.h"

#include "httprequest.h"
#include "statusreasontable.h"

namespace
{
// The header name every answer states its body's type under.
QString contentTypeHeader()
{
    // Spelled with a lower-case t; the header table compares names exactly, so this spelling is
    // the key shared by every setter here.
    return QStringLiteral("Content-type");
}
}

HttpResponse::HttpResponse()
{
    m_headers.insert(QStringLiteral("Content-Length"), QStringLiteral("0"));
    m_reasonPhrase = statusReasonTable().value(m_statusCode);
}

HttpResponse::HttpResponse(HttpRequest* request)
    : HttpResponse()
{
    m_version = request->version();
}

int& HttpResponse::statusCode()
{
    return m_statusCode;
}

QString& HttpResponse::reasonPhrase()
{
    return m_reasonPhrase;
}

HttpResponse& HttpResponse::setStatus(int code, const QString& reason)
{
    m_statusCode = code;
    // The table's phrase wins for a known code; only an unknown code takes the given reason, which
    // the refusal and error paths pass empty.
    m_reasonPhrase = statusReasonTable().value(code, reason);
    return *this;
}

HttpResponse& HttpResponse::setContentType(const QString& type)
{
    return setHeader(contentTypeHeader(), type);
}

HttpResponse& HttpResponse::setHeaders(const QHash<QString, QString>& headers)
{
    // Replaces the whole table, including the default Content-Length.
    m_headers = headers;
    return *this;
}

HttpResponse& HttpResponse::setHeader(const QString& name, const QString& value)
{
    m_headers.insert(name, value);
    return *this;
}

HttpResponse& HttpResponse::setHtml(const QString& text)
{
    setHeader(contentTypeHeader(), QStringLiteral("text/html;charset=utf-8"));
    m_body = text;
    return *this;
}

HttpResponse& HttpResponse::setBody(const QString& text, const QString& type)
{
    setContentType(type);
    m_body = text;
    return *this;
}

HttpResponse& HttpResponse::setJson(const QString& text)
{
    setHeader(contentTypeHeader(), QStringLiteral("application/json;charset=utf-8"));
    setHeader(QStringLiteral("Access-Control-Allow-Origin"), QStringLiteral("*"));
    m_body = text;
    return *this;
}

QString& HttpResponse::body()
{
    return m_body;
}

QString& HttpResponse::version()
{
    return m_version;
}

QHash<QString, QString>& HttpResponse::headers()
{
    return m_headers;
}

QString HttpResponse::header(const QString& name)
{
    // operator[] inserts an empty entry for an absent name, so asking for a header adds it.
    return m_headers[name];
}
