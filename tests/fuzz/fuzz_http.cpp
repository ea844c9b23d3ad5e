// HTTP replies: a loopback peer answers the download's request with the input bytes and
// closes. Whatever it sends, the download either fails and leaves the file as it was, or
// writes a body no longer than what was sent.

#include "common/failure.h"
#include "fuzzsupport.h"
#include "net/downloadfile.h"
#include "net/httpclient.h"

#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Serves every connection in turn: reads the request head, sends the reply set last, closes.
class LoopbackPeer {
  public:
    // Binds a loopback socket with port 0, so the system picks a free port, which getsockname then
    // reads back into address.
    LoopbackPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FUZZ_CHECK(listener_ >= 0 &&
                   ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                   ::listen(listener_, 8) == 0 &&
                   ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        port_ = ntohs(address.sin_port);
        // The serving thread is detached and never ends. The peer is a static in the fuzz entry,
        // so one listener and thread serve every input.
        std::thread([this] { serve(); }).detach();
    }

    [[nodiscard]] quint16 port() const { return port_; }

    // The lock is needed because the serving thread copies reply_ while the fuzz entry sets the
    // next one.
    void setReply(const QByteArray& reply) {
        const std::lock_guard<std::mutex> lock(mutex_);
        reply_ = reply;
    }

  private:
    [[noreturn]] void serve() {
        for (;;) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // The reply is sent only after the request head is complete or the client stops
            // sending. reply_ is copied under the lock so a concurrent setReply cannot tear it.
            readRequestHead(connection);
            QByteArray reply;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                reply = reply_;
            }
            // send may write only part of the reply, so the loop continues from sent. MSG_NOSIGNAL
            // keeps a client that closed early from raising SIGPIPE, and any error ends the reply.
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(connection, reply.constData() + sent,
                                         size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(connection);
        }
    }

    static void readRequestHead(int connection) {
        QByteArray request;
        char buffer[1024];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::mutex mutex_;
    QByteArray reply_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoopbackPeer peer;
    const QByteArray input = fuzz::bytes(data, size);
    peer.setReply(input);

    const QString path = fuzz::scratch() + QStringLiteral("/download.bin");
    // The target holds "old" so the test can see that a failed download leaves it unchanged; short
    // timeouts keep a reply that never finishes from stalling the run.
    fuzz::writeFile(path, "old");
    HttpSettings settings;
    settings.connectTimeout = std::chrono::seconds(2);
    settings.readTimeout = std::chrono::seconds(2);
    settings.maxBodyBytes = 1024 * 1024;
    HttpClient http(settings);
    const QString url = QStringLiteral("http://127.0.0.1:%1/2026/tavlin.rar").arg(peer.port());
    try {
        DownloadFile(http, url, path);
        FUZZ_CHECK(fuzz::readFile(path).size() <= input.size());
    } catch (const Failure& f) {
        FUZZ_CHECK(!f.message().isEmpty());
        FUZZ_CHECK(fuzz::readFile(path) == "old");
    }
    return 0;
}
