#include "passwordprompt.h"

#include "common/failure.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
bool inputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

// Echo is off while it lives.
class EchoOff {
  public:
    EchoOff()
        : console_(::GetStdHandle(STD_INPUT_HANDLE)),
          active_(::GetConsoleMode(console_, &saved_) != 0) {
        if (active_)
            ::SetConsoleMode(console_, saved_ & ~DWORD(ENABLE_ECHO_INPUT));
    }
    ~EchoOff() {
        if (!active_)
            return;
        ::SetConsoleMode(console_, saved_);
        std::fputc('\n', stderr); // the Enter that was not echoed
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    HANDLE console_;
    DWORD saved_ = 0;
    bool active_;
};
#else
bool inputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

// Echo is off while it lives.
class EchoOff {
  public:
    EchoOff() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= tcflag_t(ECHONL);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_;
};
#endif

} // namespace

std::string askPassword(const char* prompt) {
    std::string password;
    bool read = false;
    if (inputIsTerminal()) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        EchoOff quiet;
        read = bool(std::getline(std::cin, password));
    } else {
        read = bool(std::getline(std::cin, password));
    }
    if (!read)
        throw Failure(QStringLiteral("No password was given for the secret key"));
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}
