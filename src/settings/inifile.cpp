#include "inifile.h"

#include "ansicodepage.h"
#include "platform/wholefile.h"
#include "textlines.h"

#include <QFile>
#include <QtEndian>

#include <optional>

namespace {

const QByteArray utf16LeMark("\xFF\xFE", 2);
const QString lineEnd = QStringLiteral("\r\n");

// UTF-16 code units as they stand, unpaired surrogates included, so that a line the write does
// not touch comes back byte for byte; a last odd byte is not a unit and is dropped.
QString fromUtf16Le(QByteArrayView bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return text;
}

QByteArray toUtf16Le(QStringView text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

struct IniText {
    bool utf16 = false;
    QStringList lines;
};

// Nothing when the file exists but cannot be read: it must not be taken for an empty one.
std::optional<IniText> readIniText(const QString& fileName) {
    IniText text;
    QFile file(fileName);
    if (!file.exists())
        return text;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    text.utf16 = bytes.startsWith(utf16LeMark);
    text.lines =
        splitLines(text.utf16 ? fromUtf16Le(QByteArrayView(bytes).sliced(2)) : decodeAnsi(bytes));
    return text;
}

QByteArray encodeIniText(const IniText& text) {
    QString joined;
    for (const QString& line : text.lines)
        joined += line + lineEnd;
    return text.utf16 ? utf16LeMark + toUtf16Le(joined) : encodeAnsi(joined);
}

bool isSectionLine(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    return (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
}

QString keyName(const QString& line) {
    return line.section(QLatin1Char('='), 0, 0).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void setValue(QStringList& lines, const QString& section, const QString& key,
              const QString& value) {
    qsizetype header = 0;
    while (header < lines.size() &&
           !(isSectionLine(lines[header]) && sameName(sectionName(lines[header]), section)))
        ++header;
    if (header == lines.size()) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
        return;
    }
    // Every non-blank line of a section is an entry of it; a new key goes after the last one.
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < lines.size() && !isSectionLine(lines[i]); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QString name = keyName(lines[i]);
        if (sameName(name, key)) {
            lines[i] = name + QLatin1Char('=') + value;
            return;
        }
        lastEntry = i;
    }
    lines.insert(lastEntry + 1, key + QLatin1Char('=') + value);
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

IniFile::~IniFile() {
    UpdateFile();
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    std::optional<IniText> text = readIniText(fileName_);
    if (text) {
        setValue(text->lines, section, key, value);
        if (!platform::writeWholeFile(fileName_, encodeIniText(*text)))
            return;
    }
    throw EIniFileException(Text::translate("Settings", "Unable to write to %1").arg(fileName_));
}

void IniFile::UpdateFile() {}
