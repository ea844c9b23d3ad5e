#pragma once
// What the application's error display shows for a failure that left an event handler.

#include <QString>
#include <exception>
#include <optional>

// The text to show, or nothing for a silent abort. The innermost wrapped exception's message
// is taken when it is not empty, and a final "." is added after any character above it.
std::optional<QString> errorDisplayText(const std::exception_ptr& failure);
