#pragma once
// The one exception type of the program: it carries the text that the operator is shown, and
// the same text in English for the run's log.

#include "text.h"

#include <QString>
#include <exception>
#include <string>

class Failure : public std::exception {
  public:
    explicit Failure(QString message) : Failure(Text(std::move(message))) {}
    explicit Failure(Text text) : text_(std::move(text)), utf8_(text_.shown().toStdString()) {}
    const QString& message() const noexcept { return text_.shown(); }
    const Text& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    Text text_;
    std::string utf8_;
};
