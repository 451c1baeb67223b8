#pragma once

#include <QByteArray>
#include <QtGlobal>

class ReceiveBuffer;

// A body sent with "Transfer-Encoding: chunked", read from the buffer's
// tentative read position: chunks, each a size line in hexadecimal (an
// extension after ";" is ignored), that many bytes and a line end; then a
// last chunk of size 0 and trailer lines up to an empty line (ignored).
namespace ChunkedBody
{
// True with the decoded bytes in body once the whole body has arrived; false
// while bytes are missing. Framing that is not chunked throws
// RefusedRequestException(400); more than maxLength decoded bytes throw
// RefusedRequestException(413).
bool read(ReceiveBuffer& buffer, qint64 maxLength, QByteArray& body);
} // namespace ChunkedBody
