#pragma once
// What the application's error display shows for a failure that left an event handler.

#include "common/text.h"

#include <exception>

// The text to show (and its English form for the log). The innermost wrapped exception's message is
// taken when it is not empty, and a final "." is added after any character above it.
Text errorDisplayText(const std::exception_ptr& failure);
