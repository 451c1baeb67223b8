/*
 * Reads an HTTP chunked request body from a ReceiveBuffer into one QByteArray. read returns false
 * when a line comes back empty or fewer bytes arrive than a chunk needs. It returns true once the
 * zero-size chunk and every trailer line up to a blank line are consumed. Bad size lines or chunk
 * ends throw RefusedRequestException(400), and a total above maxLength throws 413.
 */
#include "chunkedbody.h"

#include "programlog.h"
#include "receivebuffer.h"
#include "refusedrequestexception.h"

#include <QDebug>

#include <cctype>
#include <limits>

namespace
{

// 16 hexadecimal digits fill 64 bits; anything longer cannot be a size we take.
constexpr int maxSizeDigits = 16;

bool isLineEnd(const QByteArray& line)
{
    return line == "\r\n" || line == "\n";
}

[[noreturn]] void refuseMalformed(const char* what)
{
    qCDebug(programLog) << "chunked body malformed:" << what;
    throw RefusedRequestException(400);
}

// The size of a chunk from its size line (line end included).
qint64 chunkSize(const QByteArray& line)
{
    // A chunk extension after ';' is dropped, so "1a;x=y\r\n" gives 26.
    QByteArray digits = line;
    const int extension = digits.indexOf(';');
    if (extension >= 0)
        digits.truncate(extension);
    digits = digits.trimmed();
    if (digits.isEmpty() || digits.size() > maxSizeDigits)
        refuseMalformed("chunk size");
    for (char c : qAsConst(digits)) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            refuseMalformed("chunk size");
    }
    bool ok = false;
    const qulonglong size = digits.toULongLong(&ok, 16);
    // Sixteen digits can still exceed qint64, as ffffffffffffffff does, and such sizes are
    // refused.
    if (!ok || size > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
        refuseMalformed("chunk size");
    return static_cast<qint64>(size);
}

} // namespace

bool ChunkedBody::read(ReceiveBuffer& buffer, qint64 maxLength, QByteArray& body)
{
    body.clear();
    for (;;) {
        const QByteArray sizeLine = buffer.readLine();
        if (sizeLine.isEmpty())
            return false;
        const qint64 size = chunkSize(sizeLine);
        if (size == 0)
            break;
        // Comparing against the room left avoids overflowing body.size() + size.
        if (size > maxLength - body.size()) {
            qCDebug(programLog) << "body length > " << maxLength << " cannot receive";
            throw RefusedRequestException(413);
        }
        const int start = body.size();
        body.resize(start + static_cast<int>(size));
        if (buffer.readBytes(body.data() + start, size) < size)
            return false;
        const QByteArray end = buffer.readLine();
        if (end.isEmpty())
            return false;
        if (!isLineEnd(end))
            refuseMalformed("chunk end");
    }
    // Trailer fields are read and discarded.
    for (;;) {
        const QByteArray trailer = buffer.readLine();
        if (trailer.isEmpty())
            return false;
        if (isLineEnd(trailer))
            return true;
    }
}
