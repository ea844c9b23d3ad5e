#pragma once
// A loopback HTTP server for tests that answers exactly as the test scripts it. Every expected
// request is served once; a request that nobody expected, and an expectation still unmet
// when the server goes, fail the running test.
//
//   ScriptedHttpServer server;
//   server.expect("/2026/tavlin.rar", lengthReply(bytes));
//   server.expect("/slow", ScriptedReply(replyHead("200 OK", {"Content-Length: 10"}))
//                              .send("12345").pause(200).send("67890"));
//   DownloadFile(http, server.url("/2026/tavlin.rar"), path);
//
// Given a TLS identity it serves the same scripts over TLS, for https URLs.

#include "testcertificates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

// What the server does on the connection once it has read the request, step by step. After
// the last step the connection stays open for the next request, unless a step ended it.
class ScriptedReply {
  public:
    ScriptedReply() = default;
    ScriptedReply(const QByteArray& bytes) { send(bytes); } // NOLINT: a reply is often just bytes

    ScriptedReply& send(const QByteArray& bytes);
    // Sends block `times` times, without holding the whole in memory.
    ScriptedReply& repeat(const QByteArray& block, qint64 times);
    ScriptedReply& pause(int milliseconds);
    ScriptedReply& close(); // ends the connection in order (FIN)
    ScriptedReply& reset(); // aborts the connection (RST) once the client has all sent before
    ScriptedReply& stall(); // sends nothing more and holds the connection until the client goes

    struct Send {
        QByteArray bytes;
    };
    struct Pause {
        int milliseconds;
    };
    struct Repeat {
        QByteArray block;
        qint64 times;
    };
    enum class End { Close, Reset, Stall };
    using Step = std::variant<Send, Pause, Repeat, End>;
    const std::vector<Step>& steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
};

// "HTTP/1.1 " status CR LF, each field CR LF, then the empty line.
QByteArray replyHead(const QByteArray& status, const QList<QByteArray>& fields = {});
// A whole reply with a Content-Length header; extra fields come after it.
QByteArray lengthReply(const QByteArray& body, const QByteArray& status = "200 OK",
                       const QList<QByteArray>& fields = {});
// The chunks in chunked transfer coding, with the last chunk and the final empty line.
QByteArray chunkedBody(const QList<QByteArray>& chunks);

class ScriptedHttpServer {
  public:
    enum class Handshake { Answer, Stall };

    ScriptedHttpServer(); // listens on 127.0.0.1, on a port the system picks
    // Speaks TLS as identity; with Stall it takes connections but never answers a handshake.
    explicit ScriptedHttpServer(const TlsIdentity& identity,
                                Handshake handshake = Handshake::Answer);
    ~ScriptedHttpServer(); // stops, then fails the test for unmet or unexpected requests
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" (https with TLS) followed by target.
    QString url(const QByteArray& target) const;

    // Runs greeting on every new connection before reading anything from it, the way a plain
    // server answers the bytes of a TLS handshake that it cannot read as a request.
    void greet(const ScriptedReply& greeting);
    int handshakesCompleted() const;

    // Expects one request for target (the request line's second word) and answers it so.
    // Expectations for the same target are served in the order they were given.
    void expect(const QByteArray& target, const ScriptedReply& reply);

    struct Request {
        int connection;   // 1 for the first connection accepted, and so on
        QByteArray bytes; // everything up to and including the empty line
        QByteArray target;
    };
    QList<Request> requests() const;
    int connectionsAccepted() const;
    int connectionsEnded() const; // by either side
    // Unexpected requests so far, and expectations not yet met.
    QStringList problems() const;

  private:
    void start();
    struct State;
    std::unique_ptr<State> state_;
};
