#include "httprequestdecoder.h"

#include "chunkedbody.h"
#include "headerlookup.h"
#include "httprequest.h"
#include "notcomplateexception.h"
#include "receivebuffer.h"
#include "refusedrequestexception.h"
#include "utf8text.h"

#include <QDebug>
#include <QStringList>
#include <QThread>

#include <exception>

namespace
{

bool isLineEnd(const QByteArray& line)
{
    return line == "\r\n" || line == "\n";
}

bool expectsContinue(const HttpRequest& request)
{
    const QStringList expectations = headerValuesAnyCase(request.headers(), QStringLiteral("Expect"));
    return expectations.contains(QStringLiteral("100-continue"), Qt::CaseInsensitive);
}

// Refuses a request whose body length cannot be told without doubt: a
// transfer coding other than chunked alone, a chunked body that also declares
// a length, or two different declared lengths. Taking either reading would let
// the rest of the bytes be read as a further request.
void refuseAmbiguousFraming(const QStringList& lengths, const QStringList& encodings)
{
    const bool chunkedOnly = encodings.size() == 1
        && encodings.first().compare(QLatin1String("chunked"), Qt::CaseInsensitive) == 0;
    const bool lengthsAgree = lengths.size() <= 1 || lengths.count(lengths.first()) == lengths.size();
    if ((encodings.isEmpty() || (chunkedOnly && lengths.isEmpty())) && lengthsAgree)
        return;
    qDebug() << "body framing refused:" << lengths << encodings;
    throw RefusedRequestException(400);
}

} // namespace

HttpRequest* HttpRequestDecoder::decode(ReceiveBuffer& buffer, PendingRequest* pending)
{
    auto* request = new HttpRequest;
    bool headersComplete = false;
    buffer.mark();
    try {
        if (!decodeRequestLine(buffer, request) || !decodeHeaders(buffer, request))
            throw NotComplateException();
        headersComplete = true;
        if (!decodeBody(buffer, request))
            throw NotComplateException();
    } catch (const NotComplateException&) {
        if (pending)
            pending->awaitsContinue = headersComplete && expectsContinue(*request);
        delete request;
        return nullptr;
    } catch (...) {
        qDebug() << "decode http occur exception.";
        delete request;
        throw;
    }
    buffer.commit();
    qDebug() << "decode http in thread: " << QThread::currentThreadId();
    return request;
}

bool HttpRequestDecoder::decodeRequestLine(ReceiveBuffer& buffer, HttpRequest* request)
{
    try {
        const QByteArray line = buffer.readLine();
        if (line.isEmpty()) {
            if (isHttpPackage(buffer))
                return false;
            qDebug() << "received data is not http package.";
            throw std::exception();
        }
        const QString text = utf8UpToZero(line);
        qDebug() << text;
        const QStringList parts = text.trimmed().split(' ', Qt::SkipEmptyParts);
        if (parts.size() < 3) {
            qDebug() << "http method line error." << text;
            throw std::exception();
        }
        const QString& target = parts.at(1);
        const int questionMark = target.indexOf('?');
        request->setMethod(parts.at(0));
        request->setUrl(QUrl(target, QUrl::TolerantMode));
        request->setVersion(parts.at(2));
        request->setQuery(questionMark < 0 ? target : target.mid(questionMark + 1));
        return true;
    } catch (...) {
        qDebug() << "decode http occur exception.";
        throw;
    }
}

bool HttpRequestDecoder::decodeHeaders(ReceiveBuffer& buffer, HttpRequest* request)
{
    // Until the block's empty line has arrived the lines below cannot end it;
    // parsing (and logging) them again on every attempt would cost each new
    // segment the whole block so far.
    if (!buffer.hasEmptyLineAhead())
        return false;
    try {
        for (;;) {
            const QByteArray received = buffer.readLine();
            if (received.isEmpty())
                return false;
            if (isLineEnd(received)) {
                qDebug() << QString::fromLatin1(received);
                return true;
            }
            // A zero byte ends the text; a line that starts with one is ignored.
            const QString line = utf8UpToZero(received).trimmed();
            qDebug() << line;
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            request->setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    } catch (...) {
        qDebug() << "decode headers failed";
        throw;
    }
}

bool HttpRequestDecoder::decodeBody(ReceiveBuffer& buffer, HttpRequest* request)
{
    try {
        QHash<QString, QString>& headers = request->headers();
        const QStringList lengths = headerValuesAnyCase(headers, QStringLiteral("Content-Length"));
        const QStringList encodings = headerValuesAnyCase(headers, QStringLiteral("Transfer-Encoding"));
        // Every decoded request carries the exact name, empty when it was not sent so.
        headers["Content-Length"];
        refuseAmbiguousFraming(lengths, encodings);
        if (!encodings.isEmpty()) {
            QByteArray decoded;
            if (!ChunkedBody::read(buffer, maxBodyLength, decoded))
                return false;
            request->setBody(utf8UpToZero(decoded));
            return true;
        }
        const QString declared = lengths.value(0);
        if (declared.isEmpty())
            return true;
        const qulonglong length = declared.toULongLong();
        if (length > static_cast<qulonglong>(maxBodyLength)) {
            qDebug() << "body length > " << maxBodyLength << " cannot receive";
            // A client that waits for "100 Continue" is told why it will not come.
            if (expectsContinue(*request))
                throw RefusedRequestException(413);
            throw std::exception();
        }
        QByteArray block(static_cast<int>(length), '\0');
        if (buffer.readBytes(block.data(), static_cast<qint64>(length)) < static_cast<qint64>(length))
            return false;
        request->setBody(utf8UpToZero(block));
        return true;
    } catch (...) {
        qDebug() << "decode body failed";
        throw;
    }
}

// Judges the first bytes of a request line whose end has not arrived yet.
// Bytes that occur in the list of method names may still become a method. So
// may a method followed by a space and the start of its path: the rest of the
// line is on its way, in a later segment when the line is long or the client
// slow, and refusing it would lose the request.
bool HttpRequestDecoder::isHttpPackage(ReceiveBuffer& buffer)
{
    static const QString methods = QStringLiteral("GET POST PUT DELETE OPTIONS HEAD TRACE CONNECT");
    static const QStringList methodNames = methods.split(QLatin1Char(' '));
    char head[10] = {};
    buffer.mark();
    const qint64 count = buffer.readBytes(head, 8);
    if (count <= 0)
        return false;
    // A zero byte ends the line's text there, so no method can follow it.
    if (static_cast<qint64>(qstrnlen(head, sizeof head)) < count)
        return false;
    const QString text = QString::fromUtf8(head);
    if (methods.contains(text, Qt::CaseInsensitive))
        return true;
    const int space = text.indexOf(QLatin1Char(' '));
    return space > 0 && methodNames.contains(text.left(space), Qt::CaseInsensitive);
}
