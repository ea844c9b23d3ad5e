#pragma once
// Beast's parser for one reply, sending its body into a sink (or nowhere) a block at a time.

#include "bodysink.h"

#include <QByteArray>

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

#include <algorithm>
#include <exception>
#include <vector>

class ReplyParser : public boost::beast::http::basic_parser<false> {
  public:
    // Body bytes are taken in, and reported by a work event, a block at a time.
    static constexpr std::size_t blockSize = std::size_t{64} * 1024;

    int status = 0;
    std::vector<QByteArray> setCookies;
    std::vector<QByteArray> proxyAuthenticate;
    QByteArray etag;
    QByteArray lastModified;
    QByteArray contentRange;
    QByteArray location;
    BodySink* store = nullptr; // null: the body is read and thrown away
    qint64 limit = 0;          // largest body taken in, counted with what came before
    qint64 received = 0;       // body bytes, with those of an earlier part of the same body
    std::size_t blockLeft = blockSize;
    std::exception_ptr storeFailure; // what the sink raised; the parser stops at it

  private:
    using error_code = boost::beast::error_code;
    using string_view = boost::beast::string_view;

    void on_request_impl(boost::beast::http::verb, string_view, string_view, int,
                         error_code&) override {}
    void on_response_impl(int code, string_view, int, error_code&) override { status = code; }
    void on_field_impl(boost::beast::http::field name, string_view, string_view value,
                       error_code&) override {
        const QByteArray text(value.data(), static_cast<qsizetype>(value.size()));
        if (name == boost::beast::http::field::set_cookie)
            setCookies.push_back(text);
        else if (name == boost::beast::http::field::etag)
            etag = text;
        else if (name == boost::beast::http::field::last_modified)
            lastModified = text;
        else if (name == boost::beast::http::field::content_range)
            contentRange = text;
        else if (name == boost::beast::http::field::location)
            location = text;
        else if (name == boost::beast::http::field::proxy_authenticate)
            proxyAuthenticate.push_back(text);
    }
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
    std::size_t on_body_impl(string_view body, error_code& ec) override { return take(body, ec); }
    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override {
        return take(body, ec);
    }
    void on_finish_impl(error_code&) override {}

    // Stops at a full block, so that the work event comes before the next one is taken.
    std::size_t take(string_view body, error_code& ec) {
        if (blockLeft == 0) {
            ec = boost::beast::http::error::need_buffer;
            return 0;
        }
        const std::size_t n = std::min(body.size(), blockLeft);
        if (received + static_cast<qint64>(n) > limit) {
            ec = boost::beast::http::error::body_limit;
            return 0;
        }
        if (store) {
            try {
                store->append(body.data(), static_cast<qint64>(n));
            } catch (...) {
                // Beast's parser is not written for exceptions passing through it.
                storeFailure = std::current_exception();
                ec = boost::beast::http::error::body_limit;
                return 0;
            }
        }
        received += static_cast<qint64>(n);
        blockLeft -= n;
        return n;
    }
};
