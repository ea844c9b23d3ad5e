#include "appconfigtext.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isBareKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Control characters other than tab, which TOML allows neither in strings nor in comments.
bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

class LineReader {
  public:
    LineReader(std::string_view text, int line) : text_(text), line_(line) {}

    [[noreturn]] void fail(const char* what, std::vector<std::string> names = {}) const {
        throw ConfigTextError{line_, what, std::move(names)};
    }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }
    [[nodiscard]] int line() const { return line_; }
    [[nodiscard]] bool atEnd() const { return pos_ == text_.size(); }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    [[nodiscard]] bool startsWith(std::string_view s) const {
        return text_.substr(pos_).substr(0, s.size()) == s;
    }
    void expect(char c, const char* what) {
        if (peek() != c)
            fail(what);
        ++pos_;
    }

    // Blanks, then an optional comment, then the end of the line.
    void expectLineEnd() {
        skipBlanks();
        if (peek() == '#') {
            for (++pos_; !atEnd(); ++pos_)
                if (isControl(static_cast<unsigned char>(text_[pos_])))
                    fail(QT_TRANSLATE_NOOP("ConfigText", "a comment holds a control character"));
        }
        if (!atEnd())
            fail(QT_TRANSLATE_NOOP("ConfigText", "unexpected text after the value"));
    }

    std::string bareKey() {
        const std::size_t start = pos_;
        while (!atEnd() && isBareKeyChar(peek()))
            ++pos_;
        if (pos_ == start)
            fail(peek() == '"' || peek() == '\''
                     ? QT_TRANSLATE_NOOP("ConfigText", "quoted keys are not supported here")
                     : QT_TRANSLATE_NOOP("ConfigText", "a key name is expected"));
        return std::string(text_.substr(start, pos_ - start));
    }

    std::variant<std::string, qint64> value() {
        if (startsWith(R"(""")") || startsWith("'''"))
            fail(QT_TRANSLATE_NOOP("ConfigText", "multi-line strings are not supported here"));
        if (peek() == '"')
            return basicString();
        if (peek() == '\'')
            return literalString();
        if (isDigit(peek()) || peek() == '+' || peek() == '-')
            return integer();
        fail(QT_TRANSLATE_NOOP("ConfigText", "a string or an integer is expected"));
    }

  private:
    std::string basicString() {
        ++pos_;
        std::string out;
        for (;;) {
            if (atEnd())
                fail(QT_TRANSLATE_NOOP("ConfigText", "a string is not closed on its line"));
            const char c = text_[pos_++];
            if (c == '"')
                return out;
            if (isControl(static_cast<unsigned char>(c)))
                fail(QT_TRANSLATE_NOOP("ConfigText", "a string holds a control character"));
            if (c == '\\')
                escape(out);
            else
                out += c;
        }
    }

    void escape(std::string& out) {
        if (atEnd())
            fail(QT_TRANSLATE_NOOP("ConfigText", "a string is not closed on its line"));
        switch (text_[pos_++]) {
        case 'b':
            out += '\b';
            return;
        case 't':
            out += '\t';
            return;
        case 'n':
            out += '\n';
            return;
        case 'f':
            out += '\f';
            return;
        case 'r':
            out += '\r';
            return;
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case 'u':
            appendUtf8(out, hexDigits(4));
            return;
        case 'U':
            appendUtf8(out, hexDigits(8));
            return;
        default:
            fail(QT_TRANSLATE_NOOP("ConfigText", "a string holds an unknown escape sequence"));
        }
    }

    char32_t hexDigits(int count) {
        char32_t cp = 0;
        for (int i = 0; i < count; ++i, ++pos_) {
            const char c = peek();
            const int digit = isDigit(c)               ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0)
                fail(QT_TRANSLATE_NOOP("ConfigText", "a \\u escape needs hexadecimal digits"));
            cp = cp * 16 + char32_t(digit);
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail(QT_TRANSLATE_NOOP("ConfigText", "a \\u escape names no Unicode character"));
        return cp;
    }

    std::string literalString() {
        const std::size_t start = ++pos_;
        for (; !atEnd() && peek() != '\''; ++pos_)
            if (isControl(static_cast<unsigned char>(peek())))
                fail(QT_TRANSLATE_NOOP("ConfigText", "a string holds a control character"));
        if (atEnd())
            fail(QT_TRANSLATE_NOOP("ConfigText", "a string is not closed on its line"));
        return std::string(text_.substr(start, pos_++ - start));
    }

    qint64 integer() {
        const bool negative = peek() == '-';
        if (peek() == '+' || peek() == '-')
            ++pos_;
        if (!isDigit(peek()))
            fail(QT_TRANSLATE_NOOP("ConfigText", "an integer is expected"));
        if (peek() == '0' && pos_ + 1 < text_.size() && isBareKeyChar(text_[pos_ + 1]))
            fail(QT_TRANSLATE_NOOP(
                "ConfigText", "only decimal integers without leading zeros are supported here"));
        const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        quint64 magnitude = 0;
        for (bool digitBefore = false; !atEnd(); ++pos_) {
            const char c = peek();
            if (c == '_' && digitBefore && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1])) {
                digitBefore = false;
                continue;
            }
            if (!isDigit(c))
                break;
            digitBefore = true;
            const auto digit = quint64(c - '0');
            if (magnitude > (limit - digit) / 10)
                fail(QT_TRANSLATE_NOOP("ConfigText", "an integer is out of range"));
            magnitude = magnitude * 10 + digit;
        }
        if (!atEnd() && (isBareKeyChar(peek()) || peek() == '.' || peek() == ':'))
            fail(QT_TRANSLATE_NOOP("ConfigText", "only decimal integers are supported here"));
        return negative ? qint64(0 - magnitude) : qint64(magnitude);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_;
};

class Parser {
  public:
    ConfigText run(std::string_view text) {
        int line = 1;
        for (std::size_t start = 0; start <= text.size(); ++line) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view content = text.substr(start, end - start);
            if (!content.empty() && content.back() == '\r')
                content.remove_suffix(1);
            readLine(LineReader(content, line));
            start = end + 1;
        }
        return std::move(result_);
    }

  private:
    void readLine(LineReader r) {
        r.skipBlanks();
        if (r.atEnd() || r.peek() == '#') {
            r.expectLineEnd();
            return;
        }
        if (r.peek() == '[')
            readTableHeader(r);
        else
            readKeyValue(r);
    }

    void readTableHeader(LineReader& r) {
        r.expect('[', "");
        if (r.peek() == '[')
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "arrays of tables are not supported here"));
        r.skipBlanks();
        table_ = r.bareKey();
        r.skipBlanks();
        if (r.peek() == '.')
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "dotted table names are not supported here"));
        r.expect(']', QT_TRANSLATE_NOOP("ConfigText", "a table header is not closed with \"]\""));
        r.expectLineEnd();
        if (!tables_.insert(table_).second)
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "the table [%1] is defined twice"), {table_});
        result_.tables.push_back({table_, r.line()});
    }

    void readKeyValue(LineReader& r) {
        ConfigEntry entry;
        entry.key = r.bareKey();
        r.skipBlanks();
        if (r.peek() == '.')
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "dotted keys are not supported here"));
        r.expect('=', QT_TRANSLATE_NOOP("ConfigText", "\"=\" is expected after a key"));
        r.skipBlanks();
        entry.value = r.value();
        r.expectLineEnd();
        if (table_.empty())
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "the key \"%1\" stands outside any table"),
                   {entry.key});
        if (!keys_.insert(table_ + "." + entry.key).second)
            r.fail(QT_TRANSLATE_NOOP("ConfigText", "the key \"%1\" is defined twice in [%2]"),
                   {entry.key, table_});
        entry.table = table_;
        entry.line = r.line();
        result_.entries.push_back(std::move(entry));
    }

    std::string table_;
    std::set<std::string> tables_;
    std::set<std::string> keys_;
    ConfigText result_;
};

} // namespace

Text configTextReason(const ConfigTextError& e) {
    Text text = Text::translate("ConfigText", e.what);
    const auto name = [&](std::size_t i) { return QString::fromStdString(e.names[i]); };
    switch (e.names.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(name(0));
    default:
        return text.arg(name(0), name(1));
    }
}

ConfigText parseConfigText(QByteArrayView text) {
    const std::string_view view(text.data(), std::size_t(text.size()));
    int line = 1;
    for (std::size_t start = 0; start <= view.size(); ++line) {
        const std::size_t end = std::min(view.find('\n', start), view.size());
        const std::string_view content = view.substr(start, end - start);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        (void)utf8.decode(QByteArrayView(content.data(), qsizetype(content.size())));
        if (utf8.hasError())
            throw ConfigTextError{
                line, QT_TRANSLATE_NOOP("ConfigText", "the line is not UTF-8 text"), {}};
        const std::size_t cr = content.find('\r');
        if (cr != std::string_view::npos && (cr + 1 != content.size() || end == view.size()))
            throw ConfigTextError{
                line,
                QT_TRANSLATE_NOOP("ConfigText", "a carriage return stands without a line feed"),
                {}};
        start = end + 1;
    }
    return Parser().run(view);
}

std::string quotedConfigString(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (isControl(u) || c == '\t') {
            static constexpr std::string_view hex = "0123456789ABCDEF";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string configTextOf(const std::vector<ConfigEntry>& entries) {
    std::vector<std::string> tables;
    for (const ConfigEntry& e : entries)
        if (std::find(tables.begin(), tables.end(), e.table) == tables.end())
            tables.push_back(e.table);
    std::string text;
    for (const std::string& table : tables) {
        text += (text.empty() ? "[" : "\n[") + table + "]\n";
        for (const ConfigEntry& e : entries) {
            if (e.table != table)
                continue;
            const qint64* n = std::get_if<qint64>(&e.value);
            text += e.key + " = " +
                    (n != nullptr ? std::to_string(*n)
                                  : quotedConfigString(std::get<std::string>(e.value))) +
                    "\n";
        }
    }
    return text;
}
