#pragma once
// The one exception type of the program: it carries the text that the operator is shown.

#include <QString>
#include <exception>
#include <string>

class Failure : public std::exception {
  public:
    explicit Failure(QString message)
        : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    QString message_;
    std::string utf8_;
};

// Stops a handler without any message (the error display shows nothing for it). Nothing
// throws it today; it stays because the error display keeps a silent kind of failure, and this
// type is how that rule is written down and tested.
class SilentAbort : public std::exception {
  public:
    const char* what() const noexcept override { return ""; }
};
