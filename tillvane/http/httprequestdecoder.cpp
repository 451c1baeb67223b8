#include "httprequestdecoder.h"

#include "chunkedbody.h"
#include "headerlookup.h"
#include "httpmethodflag.h"
#include "httprequest.h"
#include "notcomplateexception.h"
#include "programlog.h"
#include "receivebuffer.h"
#include "refusedrequestexception.h"
#include "utf8text.h"

#include <QDebug>
#include <QStringList>
#include <QThread>

#include <algorithm>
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

const QString contentLengthName = QStringLiteral("Content-Length");
const QString transferEncodingName = QStringLiteral("Transfer-Encoding");

[[noreturn]] void refuseFraming(const QStringList& lengths, const QStringList& encodings)
{
    qCDebug(programLog) << "body framing refused:" << lengths << encodings;
    throw RefusedRequestException(400);
}

bool isDecimalNumber(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Refuses a request whose body length cannot be told without doubt: a
// transfer coding other than chunked alone, a chunked body that also declares
// a length, two different declared lengths, or a length that is no number.
// Taking any one reading would let the rest of the bytes be read as a further
// request. An empty length still means no body.
void refuseAmbiguousFraming(const QStringList& lengths, const QStringList& encodings)
{
    const bool chunkedOnly = encodings.size() == 1
        && encodings.first().compare(QLatin1String("chunked"), Qt::CaseInsensitive) == 0;
    const bool lengthsAgree = lengths.size() <= 1 || lengths.count(lengths.first()) == lengths.size();
    const bool lengthReadable
        = lengths.isEmpty() || lengths.first().isEmpty() || isDecimalNumber(lengths.first());
    if ((encodings.isEmpty() || (chunkedOnly && lengths.isEmpty())) && lengthsAgree && lengthReadable)
        return;
    refuseFraming(lengths, encodings);
}

// The header table keeps one value per name, so a framing header sent twice
// under the same spelling is judged here, before the second value hides the
// first.
void refuseRepeatedFramingHeader(const HttpRequest& request, const QString& name, const QString& value)
{
    const bool isLength = name.compare(contentLengthName, Qt::CaseInsensitive) == 0;
    const bool isEncoding = name.compare(transferEncodingName, Qt::CaseInsensitive) == 0;
    if (!isLength && !isEncoding)
        return;
    const auto earlier = request.headers().constFind(name);
    if (earlier == request.headers().cend() || *earlier == value)
        return;
    const QStringList values { *earlier, value };
    refuseFraming(isLength ? values : QStringList(), isEncoding ? values : QStringList());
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
        qCDebug(programLog) << "decode http occur exception.";
        delete request;
        throw;
    }
    buffer.commit();
    qCDebug(programLog) << "decode http in thread: " << QThread::currentThreadId();
    return request;
}

bool HttpRequestDecoder::decodeRequestLine(ReceiveBuffer& buffer, HttpRequest* request)
{
    try {
        const QByteArray line = buffer.readLine();
        if (line.isEmpty()) {
            if (isHttpPackage(buffer))
                return false;
            qCDebug(programLog) << "received data is not http package.";
            throw std::exception();
        }
        const QString text = utf8UpToZero(line);
        qCDebug(programLog) << text;
        const QStringList parts = text.trimmed().split(' ', Qt::SkipEmptyParts);
        if (parts.size() < 3) {
            qCDebug(programLog) << "http method line error." << text;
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
        qCDebug(programLog) << "decode http occur exception.";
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
                qCDebug(programLog) << QString::fromLatin1(received);
                return true;
            }
            // A zero byte ends the text; a line that starts with one is ignored.
            const QString line = utf8UpToZero(received).trimmed();
            qCDebug(programLog) << line;
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QString name = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            refuseRepeatedFramingHeader(*request, name, value);
            request->setHeader(name, value);
        }
    } catch (...) {
        qCDebug(programLog) << "decode headers failed";
        throw;
    }
}

bool HttpRequestDecoder::decodeBody(ReceiveBuffer& buffer, HttpRequest* request)
{
    try {
        QHash<QString, QString>& headers = request->headers();
        const QStringList lengths = headerValuesAnyCase(headers, contentLengthName);
        const QStringList encodings = headerValuesAnyCase(headers, transferEncodingName);
        // Every decoded request carries the exact name, empty when it was not sent so.
        headers[contentLengthName];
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
        bool fitsIn64Bits = false;
        const qulonglong length = declared.toULongLong(&fitsIn64Bits);
        if (!fitsIn64Bits || length > static_cast<qulonglong>(maxBodyLength)) {
            qCDebug(programLog) << "body length > " << maxBodyLength << " cannot receive";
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
        qCDebug(programLog) << "decode body failed";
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
    const QStringList& methodNames = httpMethodNames();
    static const QString methods = methodNames.join(QLatin1Char(' '));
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
