#pragma once
// What the application's error display shows for a failure that left an event handler.

#include <QString>
#include <exception>

// The text to show. The innermost wrapped exception's message is taken when it is not empty,
// and a final "." is added after any character above it.
QString errorDisplayText(const std::exception_ptr& failure);
