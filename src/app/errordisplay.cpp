#include "errordisplay.h"

#include "common/failure.h"

#include <optional>

namespace {

QString messageOf(const std::exception& e) {
    if (const auto* f = dynamic_cast<const Failure*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}

// The message of the innermost exception below e, or nothing when e wraps none.
std::optional<QString> innermostMessage(const std::exception& e) {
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
        return QString();
    }
    return std::nullopt;
}

} // namespace

QString errorDisplayText(const std::exception_ptr& failure) {
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        text = messageOf(e);
        const std::optional<QString> inner = innermostMessage(e);
        if (inner && !inner->isEmpty())
            text = *inner;
    } catch (...) {
        text = QStringLiteral("Unknown failure");
    }
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    return text;
}
