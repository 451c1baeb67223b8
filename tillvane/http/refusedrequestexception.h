#pragma once

#include <exception>

// Raised by decoding for a request that is answered with an error status and
// then has its connection closed: its body cannot be framed safely or is too
// long for a client that asked before sending it. Whatever the client sends
// after it is never read as a request.
class RefusedRequestException : public std::exception
{
public:
    explicit RefusedRequestException(int statusCode)
        : m_statusCode(statusCode)
    {
    }

    int statusCode() const { return m_statusCode; }
    const char* what() const noexcept override { return "http request refused"; }

private:
    int m_statusCode;
};
