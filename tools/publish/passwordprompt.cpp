#include "passwordprompt.h"

#include "common/failure.h"
#include "platform/console.h"

namespace {

// Longer than any password a person types; a longer line is refused, not cut.
constexpr std::size_t longestPassword = 1024;

} // namespace

SecretBytes askPassword(const QString& prompt) {
    SecretBytes password(longestPassword);
    const auto length = platform::readLine(password.chars(), platform::Echo::Off, prompt);
    if (!length)
        throw Failure(Text::translate("Publish", "No password was given for the secret key"));
    password.shrink(*length);
    return password;
}
