/*
 * Carries the values of the legacy one-value-per-line text files in the current folder, or their
 * built-in defaults, into the settings file. The keys are written in settingsLayout order: first
 * the connection keys, then one stage per legacy file. Each stage starts from its defaults,
 * overrides them with lines of its file when the file is there, and writes them to consecutive
 * keys from its first key. ImportRun reaches the settings object only through the caller's FIni
 * slot, opening it when empty and releasing it at the end. runImportTool wraps the run with the
 * busy flag and the button handling.
 */
#include "importtool.h"

#include "common/buttonlock.h"
#include "common/guarded.h"
#include "common/installationfolders.h"
#include "legacyfiles.h"
#include "legacytext.h"
#include "platform/fileinfo.h"
#include "settingslayout.h"
#include "textlines.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

// One value of a stage: line is the 1-based line of the legacy file it comes from. When the file
// exists but is shorter, the value becomes empty text, not the default; upperCase raises a-z
// before the write.
struct StageValue {
    int line; // 0: the value is always its default
    const char16_t* defaultValue;
    bool upperCase = false;
};

// A stage's values go to the keys firstKey, firstKey + 1 and so on, one per entry of values, in
// the same order.
struct Stage {
    const char* fileName;
    int firstKey; // index of the stage's first key in settingsLayout
    std::span<const StageValue> values;
};

// The keys 0 to 7 (the BAGLANTI section) are written by connectionStage rather than by a Stage
// table, so the stages begin at index 8.
constexpr int connectionKeys = 8;
constexpr const char16_t* pdfPrinter = u"Microsoft Print to PDF";

// Written to keys 8 to 11; only the last value (DURUM) is upper-cased, so a line "close" is stored
// as "CLOSE".
constexpr auto inposValues = std::to_array<StageValue>(
    {{1, u"T000000000000"}, {2, u"192.168.1.111"}, {3, u"59000"}, {4, u"CLOSE", true}});

constexpr auto yaziciValues = std::to_array<StageValue>({{1, pdfPrinter},
                                                         {2, pdfPrinter},
                                                         {3, pdfPrinter},
                                                         {4, pdfPrinter},
                                                         {5, pdfPrinter},
                                                         {6, pdfPrinter},
                                                         {7, pdfPrinter},
                                                         {8, u"HAYIR"},
                                                         {9, u"H"},
                                                         {10, u"E"},
                                                         {11, u"VLM TECH FIRMAADI"},
                                                         {12, u"VLM TECH FIS"},
                                                         {13, u"VLM TECH RAF"},
                                                         {0, u"70"},
                                                         {0, u"AÇIK"}});

constexpr auto instagramValues = std::to_array<StageValue>({{1, u"VLM TECH INSTA"}});

constexpr auto kagitValues =
    std::to_array<StageValue>({{0, u"0"}, {2, u"0"}, {4, u"0"}, {6, u"0"}, {8, u"0"}, {10, u"0"}});

constexpr auto menuValues = std::to_array<StageValue>({{1, u"Genel"},
                                                       {2, u"Bujiteri"},
                                                       {3, u"Hediyelik"},
                                                       {4, u"Hırdavat"},
                                                       {5, u"Hırdavat2"},
                                                       {6, u"Kasa"},
                                                       {7, u"Kozmetik"},
                                                       {8, u"Kırtasiye"},
                                                       {9, u"Metre"},
                                                       {10, u"Textil"},
                                                       {11, u"Züccaciye"}});

// Keys 45 and 46, the last two of the layout; run() writes them only on the server computer.
constexpr auto saatValues = std::to_array<StageValue>({{1, u"10:00"}, {2, u"16:00"}});

// These first-key numbers are checked against the tables by stagesFollowLayout at compile time.
constexpr Stage inposStage{legacyfiles::inpos, 8, inposValues};
constexpr Stage yaziciStage{legacyfiles::yazici, 12, yaziciValues};
constexpr Stage instagramStage{legacyfiles::instagram, 27, instagramValues};
constexpr Stage kagitStage{legacyfiles::kagit, 28, kagitValues};
constexpr Stage menuStage{legacyfiles::menu, 34, menuValues};
constexpr Stage saatStage{legacyfiles::saat, 45, saatValues};

// The stages together write the layout's keys in its order, each stage within one section.
constexpr bool stagesFollowLayout() {
    // Evaluated at compile time, so a table that is lengthened without moving the later first keys
    // fails the build. Trace: next starts at 8; inpos 8 + 4 = 12, yazici 12 + 15 = 27, instagram
    // 27 + 1 = 28, kagit 28 + 6 = 34, menu 34 + 11 = 45, saat 45 + 2 = 47, which equals the layout
    // size.
    const std::array stages{inposStage, yaziciStage, instagramStage,
                            kagitStage, menuStage,   saatStage};
    std::size_t next = connectionKeys;
    for (const Stage& s : stages) {
        if (std::size_t(s.firstKey) != next)
            return false;
        // The sections are compared as text through string_view, not as pointers, and each key of
        // a stage must lie in its first key's section.
        for (std::size_t i = 0; i < s.values.size(); ++i)
            if (std::string_view(settingsLayout[next + i].section) !=
                settingsLayout[s.firstKey].section)
                return false;
        next += s.values.size();
    }
    return next == settingsLayout.size();
}
static_assert(stagesFollowLayout());

// Only a-z are raised: the Turkish letters stay as they are, and the dotted i becomes I.
QString asciiUpper(QString text) {
    // For example, "açık" becomes "AçıK": only a and k lie within a-z.
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

// The current folder, read afresh for every path, and the separator after it.
QString currentFolderPrefix() {
    return platform::currentFolder() + platform::sep();
}

// Holds only references to the caller's objects, so it lives on the stack of runImportTool and
// must not outlive that call.
class ImportRun {
  public:
    ImportRun(ToolWindow& window, RunValues& values, std::unique_ptr<IniFile>& FIni,
              const QString& programFilePath)
        : window_(window), values_(values), FIni_(FIni), programFilePath_(programFilePath) {}

    // Connection keys come first and the stages follow in layout order. A failure in instagram's
    // plain stage leaves run() at once, so the later stages, the flush and the release do not
    // happen.
    void run() {
        settings(); // an import started without a settings object opens the file itself
        connectionStage();
        guardedStage(inposStage);
        guardedStage(yaziciStage);
        plainStage(instagramStage);
        guardedStage(kagitStage);
        guardedStage(menuStage);
        if (values_.isServerComputer())
            guardedStage(saatStage);
        // Reached through settings() again rather than a saved reference, because the slot may
        // have been replaced during a pause. The reset then releases the object, and the next run
        // opens a new one.
        settings().UpdateFile();
        FIni_.reset();
    }

  private:
    // Taken from the slot at every use: a click served in a pause may have replaced it.
    IniFile& settings() {
        // Opens the program file's ".ini" file lazily, when the slot is empty.
        if (!FIni_)
            FIni_ = std::make_unique<IniFile>(settingsFilePathFor(programFilePath_));
        return *FIni_;
    }

    // keyIndex indexes settingsLayout; the section and key names are passed as Latin-1 views of
    // its literals.
    void write(std::size_t keyIndex, const QString& value) {
        const SettingsKey& k = settingsLayout[keyIndex];
        settings().WriteString(QLatin1String(k.section), QLatin1String(k.key), value);
    }

    // Nothing when no file is there (a folder of that name counts as none).
    std::optional<QStringList> readFile(const char* fileName) {
        // The text is shown in the window and messages are processed before the split. That pause
        // is where other clicks can be served. loadLegacyText raises on a file it cannot open or
        // that is too large.
        const QString path = currentFolderPrefix() + QLatin1String(fileName);
        if (!platform::fileExists(path))
            return std::nullopt;
        const QString text = loadLegacyText(path);
        window_.setMemoText(text);
        window_.processMessages();
        return splitLines(text);
    }

    // Without baglanti.txt, ConnectionLine and DbUserName keep the values they already had in
    // values_.
    void connectionStage() {
        if (const auto lines = readFile(legacyfiles::baglanti)) {
            values_.ConnectionLine = legacyLine(*lines, 1);
            values_.DbUserName = legacyLine(*lines, 2);
        }
        const qsizetype colon = values_.ConnectionLine.indexOf(QLatin1Char(':'));
        values_.ServerHost = colon < 0 ? QString() : values_.ConnectionLine.left(colon);
        values_.DbPath = values_.ConnectionLine.mid(colon + 1);

        // LOCAL_IP is written empty.
        write(0, QString());
        write(1, values_.ServerHost);
        window_.setResultLabel(1, values_.ServerHost);
        write(2, values_.isServerComputer() ? QStringLiteral("SUNUCU") : QStringLiteral("ISTEMCI"));
        // Every folder value written here ends in the separator.
        write(3, currentFolderPrefix());
        write(4, values_.DbPath);
        write(5, currentFolderPrefix() + folders::report + platform::sep());
        write(6, currentFolderPrefix() + folders::update + platform::sep());
        write(7, asciiUpper(values_.DbUserName));
        window_.setResultLabel(2, values_.DbPath);
        window_.setResultLabel(3, currentFolderPrefix());
    }

    // Defaults are filled in before the file is read. A file that fails to load therefore still
    // leaves every default in values, and the guarded write stores them.
    void readStage(const Stage& stage, std::vector<QString>& values) {
        values.clear();
        for (const StageValue& v : stage.values)
            values.push_back(QString::fromUtf16(v.defaultValue));
        if (const auto lines = readFile(stage.fileName))
            for (std::size_t i = 0; i < values.size(); ++i)
                if (stage.values[i].line > 0)
                    values[i] = legacyLine(*lines, stage.values[i].line);
    }

    // Loops over values, not over the table, so only the entries that readStage filled are
    // written.
    void writeStage(const Stage& stage, const std::vector<QString>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            write(stage.firstKey + i,
                  stage.values[i].upperCase ? asciiUpper(values[i]) : values[i]);
    }

    // Defaults and reading are protected; the writes run whatever happened in them.
    void guardedStage(const Stage& stage) {
        // Declared outside both lambdas so the write lambda sees whatever the read lambda managed
        // to fill.
        std::vector<QString> values;
        runGuarded([&] { readStage(stage, values); }, [&] { writeStage(stage, values); });
    }

    // Without the guard, a failed read writes none of the stage's keys and the failure leaves
    // run().
    void plainStage(const Stage& stage) {
        std::vector<QString> values;
        readStage(stage, values);
        writeStage(stage, values);
    }

    ToolWindow& window_;
    RunValues& values_;
    // A reference to the caller's slot, not to the object in it, so a replacement made in a pause
    // is seen at the next use.
    std::unique_ptr<IniFile>& FIni_;
    const QString& programFilePath_;
};

} // namespace

void runImportTool(ToolWindow& window, RunValues& values, std::unique_ptr<IniFile>& FIni,
                   bool& importBusy, const QString& programFilePath) {
    // A nested call made while this run waits does nothing.
    if (importBusy)
        return;
    ButtonLock lock(window, importBusy, {ToolButton::Button3});
    ImportRun run(window, values, FIni, programFilePath);
    runGuarded([&] { run.run(); }, [&] { window.setButtonEnabled(ToolButton::Button5, true); });
}
