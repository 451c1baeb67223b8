#pragma once

#include <QtGlobal>

class HttpRequest;
class ReceiveBuffer;

// What decoding learnt about a request it could not finish yet.
struct PendingRequest {
    // The header block is complete and asks for "100 Continue" before the body.
    bool awaitsContinue = false;
};

// Turns received bytes into requests. Has no state; shared by all connections.
class HttpRequestDecoder
{
public:
    virtual ~HttpRequestDecoder() = default;

    // A whole request (consumed from the buffer), or null when more bytes are
    // needed (nothing consumed; pending, when given, tells how far it got).
    // Data that cannot be a request throws: RefusedRequestException when it
    // is to be answered before the connection closes, anything else when the
    // connection closes without a reply.
    virtual HttpRequest* decode(ReceiveBuffer& buffer, PendingRequest* pending = nullptr);

    virtual bool decodeRequestLine(ReceiveBuffer& buffer, HttpRequest* request);
    virtual bool decodeHeaders(ReceiveBuffer& buffer, HttpRequest* request);
    virtual bool decodeBody(ReceiveBuffer& buffer, HttpRequest* request);
    virtual bool isHttpPackage(ReceiveBuffer& buffer);

    static constexpr qint64 maxBodyLength = 1048576;
};
