#pragma once
// The listening side of the tests' loopback servers.

#include <boost/asio/ip/tcp.hpp>

#include <QtGlobal>

// Opens acceptor on 127.0.0.1 on a port the system picks, listening; returns that port.
inline quint16 listenOnLoopback(boost::asio::ip::tcp::acceptor& acceptor) {
    const boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address_v4("127.0.0.1"), 0);
    acceptor.open(local.protocol());
    acceptor.bind(local);
    acceptor.listen();
    return acceptor.local_endpoint().port();
}
