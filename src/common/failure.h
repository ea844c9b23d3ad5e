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
