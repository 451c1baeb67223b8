/*
 * Opens TCP connections to the terminal by dotted IPv4 address, sends buffers and receives one
 * framed reply, using the platform socket layer. socketOpen starts a non-blocking connect and
 * waits for it with finishConnect, handing the socket to the caller only once connected.
 * socketSend loops over partial sends until a three-second deadline. socketRecvFrame runs
 * readFrame on a worker thread that it joins at once, sharing a RecvContext. socketClose resets
 * the connection.
 */
#include "socketclient.h"

#include "descriptorowner.h"
#include "dlllog.h"
#include "misframe.h"
#include "socketplatform.h"
#include "socketwait.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace
{

constexpr char kLogUnit[] = "socketclient";
constexpr int kSendTimeoutSeconds = 3;
constexpr int kHighestPort = 65535;
constexpr std::size_t kRecvChunkCapacity = 512;

void logConnectFailure(const char* host, int port, int result, int error)
{
    ZLOG("连接主机(%s:%d)失败, ret=%d,sock_errno=%d", host, port, result, error);
}

// Waits for a non-blocking connect to finish; true when the connection stands.
bool finishConnect(int socket, const char* host, int port, int timeoutSeconds)
{
    // A socket that reports an error also ends the wait as Ready, so connectOutcome must still be
    // checked.
    switch (waitForSocket(socket, SocketEvent::Writable, Deadline::afterSeconds(timeoutSeconds))) {
    case SocketWait::TimedOut:
        ZLOG_TEXT("connect timeout");
        return false;
    case SocketWait::Failed:
        ZLOG("connect failed with error: %ld", static_cast<long>(lastSocketError()));
        return false;
    case SocketWait::Ready:
        break;
    }
    const int error = connectOutcome(socket);
    if (error != 0) {
        logConnectFailure(host, port, -1, error);
        return false;
    }
    ZLOG_TEXT("connect success");
    return true;
}

// What socketRecvFrame shares with its worker: the worker writes buffer and length,
// the caller reads length only after the worker has ended.
struct RecvContext {
    int socket;
    unsigned char* buffer;
    int length; // in: the capacity; out: the bytes stored
};

// Reads one frame: skips bytes before STX, then the two length bytes, then the payload,
// ETX and check byte. Bytes beyond the capacity are read and dropped. Never reads past
// the end of the frame.
void readFrame(RecvContext* context, Deadline deadline)
{
    // length arrives holding the capacity and is reset to 0 so it can count the bytes stored.
    const int capacity = context->length;
    context->length = 0;
    std::size_t frameBytes = 0; // bytes of the frame seen, dropped ones included
    std::size_t frameSize = kFrameHeaderBytes; // known once the header is in
    unsigned char header[kFrameHeaderBytes];

    // frameSize starts as the header size and is raised once the header is complete, so the loop
    // runs until the whole declared frame has been seen.
    while (frameBytes < frameSize) {
        // A timeout or failed wait ends the read, keeping whatever was stored so far.
        if (waitForSocket(context->socket, SocketEvent::Readable, deadline) != SocketWait::Ready)
            return;
        unsigned char chunk[kRecvChunkCapacity];
        // Asking for no more than the rest of the frame leaves the bytes of any following frame in
        // the socket; with frameSize 50 and 40 bytes seen, wanted is 10.
        const std::size_t wanted = std::min(sizeof chunk, frameSize - frameBytes);
        const long got = receiveSome(context->socket, chunk, wanted);
        if (got == 0)
            return; // the terminal closed the connection
        if (got < 0) {
            // A busy or interrupted receive goes back to waiting under the same deadline.
            if (worthRetrying(lastSocketError()))
                continue;
            return;
        }
        for (long i = 0; i < got; ++i) {
            const unsigned char byte = chunk[i];
            // Until STX arrives, frameBytes stays 0, so stray bytes are neither stored nor
            // counted.
            if (frameBytes == 0 && byte != kFrameStx)
                continue;
            if (frameBytes < kFrameHeaderBytes)
                header[frameBytes] = byte;
            // Bytes past the capacity are still counted in frameBytes, so the frame is read to its
            // end while only its start is stored.
            if (context->length < capacity)
                context->buffer[context->length++] = byte;
            // frameSize counts every byte from STX on, the header included, so the overhead covers
            // the header as well as the trailing bytes.
            if (++frameBytes == kFrameHeaderBytes) {
                const std::size_t payloadLength = declaredPayloadLength(header);
                ZLOG("contextLength=%d(%02X%02X)", static_cast<int>(payloadLength), header[1], header[2]);
                frameSize = payloadLength + kFrameOverheadBytes;
            }
        }
    }
}

} // namespace

int socketOpen(const char* host, int port, int timeoutSeconds)
{
    std::uint32_t address = 0;
    if (!parseDottedAddress(host, address)) {
        ZLOG("解析IP地址(%s)合法性失败", host);
        return kNoSocket;
    }
    // Checked here because the cast to 16 bits below would wrap a larger value; 65536 would become
    // port 0.
    if (port < 0 || port > kHighestPort) {
        logConnectFailure(host, port, -1, EINVAL);
        return kNoSocket;
    }
    // The socket is handed out through release only on success; the early returns leave it with
    // the owner, which is given closeSocketNow.
    DescriptorOwner socket(openTcpSocket(), kNoSocket, closeSocketNow);
    if (socket.get() < 0) {
        logConnectFailure(host, port, -1, lastSocketError());
        return kNoSocket;
    }
    const int error = startConnect(socket.get(), address, static_cast<std::uint16_t>(port));
    // 0 means connected at once and skips the wait; an in-progress error is finished by
    // finishConnect under the caller's timeout.
    if (error != 0 && !connectInProgress(error)) {
        logConnectFailure(host, port, -1, error);
        return kNoSocket;
    }
    if (error != 0 && !finishConnect(socket.get(), host, port, timeoutSeconds))
        return kNoSocket;
    ZLOG("连接主机(%s:%d)成功", host, port);
    return socket.release();
}

int socketSend(int socket, const unsigned char* data, int count)
{
    ZLOG("发送数据长度:%d", count);
    ZLOG_TEXT(hexText(data, static_cast<std::size_t>(count)));

    // One deadline covers the whole send, not each partial send.
    const Deadline deadline = Deadline::afterSeconds(kSendTimeoutSeconds);
    int sent = 0;
    while (sent < count) {
        const long n = sendSome(socket, data + sent, static_cast<std::size_t>(count - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        // A send of 0 bytes or a retryable error both wait for writability before trying again.
        if (n < 0 && !worthRetrying(lastSocketError()))
            return -1;
        if (waitForSocket(socket, SocketEvent::Writable, deadline) != SocketWait::Ready)
            return -1;
    }
    return sent;
}

int socketRecvFrame(int socket, unsigned char* buffer, int capacity, int timeoutSeconds)
{
    RecvContext context { socket, buffer, capacity };
    // The worker is joined before context is read, and context lives on this stack frame for the
    // whole of the thread's life.
    std::thread worker(readFrame, &context, Deadline::afterSeconds(timeoutSeconds));
    worker.join();
    // Zero stored bytes (no STX seen, timeout, or closed link) is returned as is, without logging.
    if (context.length < 1)
        return context.length;
    ZLOG("接收数据长度:%d", context.length);
    ZLOG_TEXT(hexText(buffer, static_cast<std::size_t>(context.length)));
    return context.length;
}

int socketClose(int socket)
{
    // kNoSocket closes nothing and still reports success.
    if (socket == kNoSocket)
        return 0;
    closeSocketNow(socket);
    ZLOG_TEXT("断开主机成功");
    return 0;
}
