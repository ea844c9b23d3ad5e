#pragma once
// A text the operator reads, held twice: as shown (in the language chosen at start) and in
// English, the language of the run's log. Arguments that are texts themselves keep the two
// apart; any other argument (a path, a number, a system's reason) goes into both.

#include <QCoreApplication>
#include <QString>

#include <concepts>

class Text {
  public:
    Text() = default;
    // The same words in both: a name, a path, a system's own reason.
    explicit Text(QString both) : shown_(both), english_(std::move(both)) {}
    Text(QString shown, QString english) : shown_(std::move(shown)), english_(std::move(english)) {}

    // A source text of the catalogues and its translation; lupdate finds every call by name.
    static Text translate(const char* context, const char* source) {
        return {QCoreApplication::translate(context, source), QString::fromUtf8(source)};
    }

    const QString& shown() const { return shown_; }
    const QString& english() const { return english_; }
    bool isEmpty() const { return shown_.isEmpty(); }

    // Fills %1, %2, ... in both forms at once, as QString::arg with several arguments does.
    template <class... A> Text arg(const A&... a) const {
        return {shown_.arg(shownOf(a)...), english_.arg(englishOf(a)...)};
    }

    Text operator+(const Text& more) const {
        return {shown_ + more.shown_, english_ + more.english_};
    }

  private:
    static QString shownOf(const Text& t) { return t.shown_; }
    static QString shownOf(const QString& s) { return s; }
    static QString shownOf(QLatin1StringView s) { return s.toString(); }
    static QString shownOf(std::integral auto n) { return QString::number(n); }
    static QString englishOf(const Text& t) { return t.english_; }
    static QString englishOf(const QString& s) { return s; }
    static QString englishOf(QLatin1StringView s) { return s.toString(); }
    static QString englishOf(std::integral auto n) { return QString::number(n); }

    QString shown_;
    QString english_;
};
