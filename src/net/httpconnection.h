#pragma once
// One open connection to a server, as the request and reply steps see it: whatever carries
// the bytes (plain TCP, or TLS over it) hides behind these two waits.

#include <QByteArray>
#include <QString>

#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>

using Deadline = std::chrono::steady_clock::time_point;

class HttpConnection {
  public:
    virtual ~HttpConnection() = default;
    HttpConnection() = default;
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Sends all of bytes. Passing the deadline fails with a time-out and ends the connection.
    virtual boost::system::error_code write(const QByteArray& bytes, Deadline deadline) = 0;

    // Waits for the next bytes and puts at most room of them into `into`; got says how many.
    // The end of the connection is asio's eof. Passing the deadline fails with a time-out and
    // ends the connection.
    virtual boost::system::error_code readSome(char* into, std::size_t room, Deadline deadline,
                                               std::size_t& got) = 0;

    // False once the connection has ended, by either side.
    virtual bool isOpen() const = 0;

    // The TLS version and the server's certificate as the run's log names them; empty for a
    // connection without TLS.
    virtual QString tlsText() const { return {}; }
};
