// Writing one key of the settings file: the key then reads back as the value written (less
// what the code page cannot hold), and no other line of the file changes.
//
// Input: one byte choosing the key of the settings layout, the value (UTF-8) up to the first
// LF, then the file as it was before the write.

#include "fuzzsupport.h"
#include "settings/ansicodepage.h"
#include "settings/inifile.h"
#include "settings/settingslayout.h"
#include "settings/textlines.h"

#include <QtEndian>

#include <optional>

namespace {

struct Lines {
    bool utf16 = false;
    QStringList lines;
};

// The file's lines as the profile functions see them, decoded without the reader under test.
Lines linesOf(const QByteArray& bytes) {
    Lines result;
    result.utf16 = bytes.startsWith("\xFF\xFE");
    QString text;
    if (result.utf16) {
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    } else {
        text = decodeAnsi(bytes);
    }
    result.lines = splitLines(text);
    return result;
}

bool isSection(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

QString sectionOf(const QString& line) {
    const QString t = line.trimmed();
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    return (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value of the first key of that name in the first section of that name.
std::optional<QString> valueOf(const QStringList& lines, const QString& section,
                               const QString& key) {
    qsizetype i = 0;
    while (i < lines.size() && !(isSection(lines[i]) && same(sectionOf(lines[i]), section)))
        ++i;
    for (++i; i < lines.size() && !isSection(lines[i]); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && same(lines[i].left(eq).trimmed(), key))
            return lines[i].mid(eq + 1);
        if (eq < 0 && !lines[i].trimmed().isEmpty() && same(lines[i].trimmed(), key))
            return QString();
    }
    return std::nullopt;
}

// Only the line of the key (replaced or added), or a new section with the key at the end.
void checkOnlyTheKeyChanged(const QStringList& before, const QStringList& after,
                            const QString& section, const QString& key) {
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QStringList removed = before.mid(head, before.size() - head - tail);
    const QStringList added = after.mid(head, after.size() - head - tail);
    FUZZ_CHECK(removed.size() <= 1);
    FUZZ_CHECK(added.size() <= 2);
    if (added.size() == 2) {
        FUZZ_CHECK(removed.isEmpty() && head == before.size());
        FUZZ_CHECK(added[0] == QLatin1Char('[') + section + QLatin1Char(']'));
    }
    if (!added.isEmpty())
        FUZZ_CHECK(same(added.last().section(QLatin1Char('='), 0, 0), key));
    if (!removed.isEmpty())
        FUZZ_CHECK(same(removed[0].section(QLatin1Char('='), 0, 0).trimmed(), key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray input = fuzz::bytes(data, size);
    const SettingsKey& target = settingsLayout[uint8_t(input[0]) % settingsLayout.size()];
    const qsizetype lf = input.indexOf('\n', 1);
    const QByteArray valueBytes = input.mid(1, lf < 0 ? -1 : lf - 1);
    const QByteArray before = lf < 0 ? QByteArray() : input.mid(lf + 1);
    // A value never holds a line end: the import takes it from a single line.
    QString value = QString::fromUtf8(valueBytes);
    value.remove(QLatin1Char('\r'));

    const QString path = fuzz::scratch() + QStringLiteral("/tvayarlar.ini");
    fuzz::writeFile(path, before);
    const QString section = QLatin1String(target.section);
    const QString key = QLatin1String(target.key);
    {
        IniFile ini(path);
        ini.WriteString(section, key, value);
    }
    const QByteArray after = fuzz::readFile(path);
    const Lines old = linesOf(before);
    const Lines now = linesOf(after);
    FUZZ_CHECK(old.utf16 == now.utf16 || before.isEmpty());
    const QString expected = now.utf16 ? value : decodeAnsi(encodeAnsi(value));
    FUZZ_CHECK(valueOf(now.lines, section, key) == expected);
    checkOnlyTheKeyChanged(old.lines, now.lines, section, key);
    return 0;
}
