#pragma once

#include <cstddef>
#include <cstdint>

// The platform's stream sockets as the TCP and Bluetooth links use them: BSD sockets on
// Linux, Windows Sockets 2 on Windows. A socket is an int, -1 for none (on Windows a
// SOCKET, whose values fit 32 bits). On Windows every open socket holds one start of
// the sockets library, which closeSocketNow releases again.

// A non-blocking IPv4 TCP socket, or -1 (lastSocketError tells why).
int openTcpSocket();

// The error code of the last socket call on this thread.
int lastSocketError();

// The dotted IPv4 address in network byte order; false when host is not one (the
// all-ones address 255.255.255.255 included). Host names are not looked up.
bool parseDottedAddress(const char* host, std::uint32_t& address);

// Starts connecting to an IPv4 address and port (both in host terms but the address in
// network order); 0 when the connection stands at once, otherwise the error, which
// connectInProgress tells apart from a failure.
int startConnect(int socket, std::uint32_t address, std::uint16_t port);
bool connectInProgress(int error);

// The outcome of a connect that has finished (the socket became writable): 0 when the
// connection stands, otherwise the error.
int connectOutcome(int socket);

// One receive or send call: the bytes moved, 0 when the peer closed (receive), or -1
// (lastSocketError tells why; worthRetrying for a busy or interrupted call).
long receiveSome(int socket, unsigned char* buffer, std::size_t count);
long sendSome(int socket, const unsigned char* data, std::size_t count);
bool worthRetrying(int error);

// Resets the connection instead of draining it (no lingering) and closes the socket.
void closeSocketNow(int socket);
