#include "console.h"

#include "consoleline.h"
#include "writeall.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// What the signal handler needs: plain data, written before the handler can run.
termios savedTerminal{};
volatile sig_atomic_t terminalChanged = 0;
constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, endingSignals.size()> previousActions{};

// Puts the terminal back, then lets the signal do what it did before: usually end the program.
extern "C" void restoreTerminalAndResignal(int signal) {
    if (terminalChanged != 0)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (endingSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
}

// Echo is off while it lives, at a terminal; a signal that ends the program meanwhile turns it
// on again first. A signal that is ignored stays ignored.
class EchoOff {
  public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        active_ = true;
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = restoreTerminalAndResignal;
            sigemptyset(&action.sa_mask);
            ::sigaction(endingSignals[i], nullptr, &previousActions[i]);
            if (previousActions[i].sa_handler != SIG_IGN)
                ::sigaction(endingSignals[i], &action, nullptr);
        }
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= tcflag_t(ECHONL);
        terminalChanged = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (!active_)
            return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        terminalChanged = 0;
        for (std::size_t i = 0; i < endingSignals.size(); ++i)
            ::sigaction(endingSignals[i], &previousActions[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    bool active_ = false;
};

// One byte of standard input; nothing at its end.
std::optional<char> readByte() {
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return c;
        if (n == 0 || errno != EINTR)
            return std::nullopt;
    }
}

} // namespace

void writeText(StdStream stream, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    (void)writeAll(stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO, utf8.constData(),
                   utf8.size());
}

bool inputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

// Read byte by byte, straight into buffer: no C library buffer ever holds the line.
std::optional<std::size_t> readLine(std::span<char> buffer, Echo echo, QStringView prompt) {
    std::optional<EchoOff> quiet;
    if (echo == Echo::Off)
        quiet.emplace();
    if (!prompt.isEmpty() && inputIsTerminal())
        writeText(StdStream::Error, prompt);
    std::size_t length = 0;
    bool overflow = false;
    std::optional<char> c;
    while ((c = readByte()) && *c != '\n') {
        if (length == buffer.size())
            overflow = true;
        else
            buffer[length++] = *c;
    }
    if (overflow)
        throw consoleline::tooLong(buffer.size());
    if (!c && length == 0)
        return std::nullopt;
    return consoleline::finished(buffer.first(length));
}

} // namespace platform
