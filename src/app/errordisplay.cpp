/*
 * Turns a caught exception into the error box's text and its English form for the log. The deepest
 * wrapped message wins when it is not empty, and a full stop is appended to the result.
 */
#include "errordisplay.h"

#include "common/failure.h"

#include <optional>

namespace {

Text messageOf(const std::exception& e) {
    if (const auto* f = dynamic_cast<const Failure*>(&e))
        return f->text();
    return Text(QString::fromUtf8(e.what()));
}

// The message of the innermost exception below e, or nothing when e wraps none.
std::optional<Text> innermostMessage(const std::exception& e) {
    // Recurses through std::nested_exception layers; a non-standard inner exception gives an empty
    // Text, which the caller then passes over.
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    if (nested == nullptr || !nested->nested_ptr())
        return std::nullopt;
    try {
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        if (auto deeper = innermostMessage(inner))
            return deeper;
        return messageOf(inner);
    } catch (...) {
        return Text();
    }
    return std::nullopt;
}

// A final "." after any character above it.
QString withFullStop(QString text) {
    // Example: "Disk full" becomes "Disk full."; text ending in "." or ")" has a code at or below
    // "." and stays as it is.
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    return text;
}

} // namespace

Text errorDisplayText(const std::exception_ptr& failure) {
    Text text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        text = messageOf(e);
        const std::optional<Text> inner = innermostMessage(e);
        if (inner && !inner->isEmpty())
            text = *inner;
    } catch (...) {
        text = Text::translate("App", "Unknown failure");
    }
    return {withFullStop(text.shown()), withFullStop(text.english())};
}
