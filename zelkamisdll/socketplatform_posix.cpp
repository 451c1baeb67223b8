/*
 * Implements the socket layer with BSD socket calls, reporting failures as errno values.
 */
#include "socketplatform.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int openTcpSocket()
{
    // SOCK_NONBLOCK makes connect return at once with EINPROGRESS. SOCK_CLOEXEC keeps the socket
    // out of programs started through exec.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

int lastSocketError()
{
    return errno;
}

bool parseDottedAddress(const char* host, std::uint32_t& address)
{
    address = ::inet_addr(host);
    return address != INADDR_NONE;
}

int startConnect(int socket, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 ? 0 : errno;
}

bool connectInProgress(int error)
{
    return error == EINPROGRESS;
}

int connectOutcome(int socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the deferred result of the non-blocking connect.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

long receiveSome(int socket, unsigned char* buffer, std::size_t count)
{
    return static_cast<long>(::recv(socket, buffer, count, 0));
}

long sendSome(int socket, const unsigned char* data, std::size_t count)
{
    // MSG_NOSIGNAL makes a send on a closed connection fail with EPIPE instead of raising SIGPIPE.
    return static_cast<long>(::send(socket, data, count, MSG_NOSIGNAL));
}

bool worthRetrying(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

void closeSocketNow(int socket)
{
    // Linger on with a zero timeout makes close reset the connection at once.
    const linger resetOnClose { 1, 0 };
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    ::close(socket);
}
