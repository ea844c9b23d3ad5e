#include "passwordprompt.h"

#include "common/failure.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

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

} // namespace

std::string askPassword(const char* prompt) {
    std::string password;
    bool read = false;
    if (isatty(STDIN_FILENO) == 1) {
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
