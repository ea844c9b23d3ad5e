#pragma once
// The password of a protected secret key: asked on the terminal without echo, or read as one
// line from standard input when that is not a terminal (for scripted publishing).

#include "signing/secretbytes.h"

#include <QString>

// The password, in memory that is wiped when it goes. The terminal's echo comes back even when
// the prompt is interrupted. Raises a Failure when no password can be read.
SecretBytes askPassword(const QString& prompt);
