#pragma once
// The password of a protected secret key: asked on the terminal without echo, or read as one
// line from standard input when that is not a terminal (for scripted publishing).

#include <string>

// Raises a Failure when no password can be read.
std::string askPassword(const char* prompt);
