/*
 * Implements the socket layer with Windows Sockets 2, reporting failures through WSAGetLastError.
 * Each socket opened holds one WSAStartup. That start is undone by the WSACleanup in
 * closeSocketNow, or on openTcpSocket's own failure path, so the library stays started while any
 * socket is open.
 */
#include "socketplatform.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace
{

constexpr WORD kSocketsVersion = MAKEWORD(2, 2);

// Turns the int form of a socket back into a SOCKET.
SOCKET handleOf(int socket)
{
    return static_cast<SOCKET>(socket);
}

} // namespace

int openTcpSocket()
{
    WSADATA data;
    const int started = WSAStartup(kSocketsVersion, &data);
    if (started != 0) {
        // WSAStartup returns its error instead of setting it, so it is stored for lastSocketError.
        WSASetLastError(started);
        return -1;
    }
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    // FIONBIO with a non-zero value turns on non-blocking mode, so connect returns before the
    // connection stands.
    if (socket == INVALID_SOCKET || ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        // The error is taken before closesocket and WSACleanup can overwrite it, then set again.
        const int error = WSAGetLastError();
        if (socket != INVALID_SOCKET)
            ::closesocket(socket);
        WSACleanup();
        WSASetLastError(error);
        return -1;
    }
    // Clearing the inherit flag keeps the socket out of child processes.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return static_cast<int>(socket);
}

int lastSocketError()
{
    return WSAGetLastError();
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
    if (::connect(handleOf(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return 0;
    return WSAGetLastError();
}

bool connectInProgress(int error)
{
    // A started non-blocking connect reports WSAEWOULDBLOCK; WSAEINPROGRESS is accepted as well.
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

int connectOutcome(int socket)
{
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(handleOf(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

long receiveSome(int socket, unsigned char* buffer, std::size_t count)
{
    const int n = ::recv(handleOf(socket), reinterpret_cast<char*>(buffer), static_cast<int>(count), 0);
    // SOCKET_ERROR becomes -1, as the shared header promises.
    return n == SOCKET_ERROR ? -1 : n;
}

long sendSome(int socket, const unsigned char* data, std::size_t count)
{
    const int n = ::send(handleOf(socket), reinterpret_cast<const char*>(data), static_cast<int>(count), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool worthRetrying(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEINPROGRESS;
}

void closeSocketNow(int socket)
{
    const linger resetOnClose { 1, 0 };
    ::setsockopt(handleOf(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&resetOnClose),
        sizeof resetOnClose);
    ::closesocket(handleOf(socket));
    // Releases the library start that openTcpSocket took for this socket.
    WSACleanup();
}
