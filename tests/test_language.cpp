// The two languages: the catalogue, the choice of language, and a box shown in each.

#include "config/appconfig.h"
#include "config/language.h"
#include "log/runlog.h"
#include "support/appfixture.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using platform::Language;

namespace {

// %1 ... %99 and %n, each counted as often as it occurs.
QStringList placeholders(const QString& text) {
    static const QRegularExpression form(QStringLiteral("%(\\d{1,2}|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& m : form.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

QString runConfigTool(const QStringList& args, int& exitCode) {
    QProcess p;
    p.start(QStringLiteral(TV_CONFIG_TOOL), args);
    if (!p.waitForFinished(60000))
        qFatal("tvayarlar-config did not finish");
    exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Sets or clears an environment variable for the life of the object.
class EnvSetting {
  public:
    EnvSetting(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvSetting() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { installLanguage(Language::English); }
    void catalogueIsComplete();
    void catalogueIsBuiltIn();
    void systemLanguage_data();
    void systemLanguage();
    void configuredLanguageWins_data();
    void configuredLanguageWins();
    void setLanguageCommand();
    void settingsFailureBox_data();
    void settingsFailureBox();
};

// Every source text has a finished Turkish text with the same placeholders and line ends.
void TestLanguage::catalogueIsComplete() {
    QFile file(QStringLiteral(TV_SOURCE_DIR "/translations/tvayarlar_tr.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader ts(&file);
    int messages = 0;
    QString source;
    while (!ts.atEnd()) {
        if (ts.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (ts.name() == QLatin1String("source")) {
            source = ts.readElementText();
        } else if (ts.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = ts.attributes().value(QLatin1String("type")).toString();
            const QString turkish = ts.readElementText();
            QVERIFY2(type.isEmpty(), qPrintable(type + ": " + source));
            QVERIFY2(!turkish.isEmpty() && turkish != source, qPrintable(source));
            QVERIFY2(placeholders(turkish) == placeholders(source), qPrintable(source));
            QVERIFY2(turkish.endsWith(QLatin1Char('\n')) == source.endsWith(QLatin1Char('\n')),
                     qPrintable(source));
            QVERIFY2(turkish.startsWith(QLatin1Char('\n')) == source.startsWith(QLatin1Char('\n')),
                     qPrintable(source));
        }
    }
    QVERIFY2(!ts.hasError(), qPrintable(ts.errorString()));
    QVERIFY(messages > 100);
}

// The program's catalogue and Qt's own come from inside the program, not from files beside it.
void TestLanguage::catalogueIsBuiltIn() {
    const char* refused = "Package \"%1\" failed verification: %2";
    installLanguage(Language::Turkish);
    QCOMPARE(Text::translate("Verify", refused).shown(),
             QStringLiteral("\"%1\" paketi doğrulanamadı: %2"));
    QCOMPARE(Text::translate("Verify", refused).english(), QString::fromUtf8(refused));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("Tamam"));
    installLanguage(Language::English);
    QCOMPARE(Text::translate("Verify", refused).shown(), QString::fromUtf8(refused));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
}

void TestLanguage::systemLanguage_data() {
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("turkish");
    const QByteArray unset;
    QTest::newRow("nothing set") << unset << unset << unset << unset << false;
    QTest::newRow("LANG Turkish") << unset << unset << unset << QByteArray("tr_TR.UTF-8") << true;
    QTest::newRow("LANG English") << unset << unset << unset << QByteArray("en_US.UTF-8") << false;
    QTest::newRow("LC_MESSAGES before LANG")
        << unset << unset << QByteArray("tr_TR") << QByteArray("en_US.UTF-8") << true;
    QTest::newRow("LC_ALL before LC_MESSAGES")
        << unset << QByteArray("en_GB.UTF-8") << QByteArray("tr_TR") << unset << false;
    QTest::newRow("LANGUAGE first, its first entry")
        << QByteArray("tr:en") << QByteArray("en_US.UTF-8") << unset << unset << true;
    QTest::newRow("LANGUAGE prefers English")
        << QByteArray("en_GB:tr") << unset << unset << QByteArray("tr_TR.UTF-8") << false;
    QTest::newRow("empty LANGUAGE is skipped")
        << QByteArray("") << unset << unset << QByteArray("tr_TR@euro") << true;
    QTest::newRow("empty entries of LANGUAGE")
        << QByteArray(":tr") << unset << unset << unset << true;
    QTest::newRow("Tatar is not Turkish")
        << unset << unset << unset << QByteArray("tt_RU") << false;
    QTest::newRow("C locale") << unset << unset << unset << QByteArray("C.UTF-8") << false;
}

void TestLanguage::systemLanguage() {
#ifdef _WIN32
    QSKIP("Windows takes the user's UI language from the system, not from the environment");
#endif
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(bool, turkish);
    const EnvSetting a("LANGUAGE", language);
    const EnvSetting b("LC_ALL", lcAll);
    const EnvSetting c("LC_MESSAGES", lcMessages);
    const EnvSetting d("LANG", lang);
    QCOMPARE(platform::systemLanguage() == Language::Turkish, turkish);
}

void TestLanguage::configuredLanguageWins_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<bool>("turkish");
    QTest::newRow("tr over an English system")
        << QByteArray("[ui]\nlanguage = \"tr\"\n") << QByteArray("en_US.UTF-8") << true;
    QTest::newRow("en over a Turkish system")
        << QByteArray("[ui]\nlanguage = \"en\"\n") << QByteArray("tr_TR.UTF-8") << false;
    QTest::newRow("no setting: the system's")
        << QByteArray("[http]\nread_timeout_s = 5\n") << QByteArray("tr_TR.UTF-8") << true;
    QTest::newRow("a file that does not load: the system's")
        << QByteArray("[ui]\nlanguage = \"de\"\n") << QByteArray("tr_TR.UTF-8") << true;
}

// Where the file does not decide, Windows takes the user's UI language from the system.
void TestLanguage::configuredLanguageWins() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, system);
    QFETCH(bool, turkish);
#ifdef _WIN32
    if (!file.contains("\"tr\"") && !file.contains("\"en\""))
        turkish = platform::systemLanguage() == Language::Turkish;
#endif
    const EnvSetting a("LANGUAGE", {});
    const EnvSetting b("LC_ALL", {});
    const EnvSetting c("LC_MESSAGES", {});
    const EnvSetting d("LANG", system);
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar.toml"), file);
    QCOMPARE(chosenLanguage(dir.file(QStringLiteral("tvayarlar.toml"))) == Language::Turkish,
             turkish);
}

// set-language writes the key, refuses anything but tr and en, and the tool itself then
// speaks the language set.
void TestLanguage::setLanguageCommand() {
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    int exitCode = -1;
    const QString refused = runConfigTool({"--file", file, "set-language", "de"}, exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(refused.contains(QStringLiteral("ui.language must be \"tr\" or \"en\" (got \"de\")")),
             qPrintable(refused));
    QVERIFY(!dir.exists(QStringLiteral("tvayarlar.toml")));

    runConfigTool({"--file", file, "set-language", "tr"}, exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(loadConfig(file).language, QStringLiteral("tr"));
    const QString turkish = runConfigTool({"--file", file, "show"}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(turkish.contains(QStringLiteral("erişim kodu: belirlenmedi\n")) &&
                 turkish.contains(QStringLiteral("proxy: belirlenmedi (sistemin ayarları)\n")) &&
                 turkish.contains(QStringLiteral("kurulu sürüm: yok\n")),
             qPrintable(turkish));

    runConfigTool({"--file", file, "set-language", "en"}, exitCode);
    const QString english = runConfigTool({"--file", file, "show"}, exitCode);
    QVERIFY2(english.contains(QStringLiteral("access code: not set\n")) &&
                 english.contains(QStringLiteral("proxy: not set (the system's settings)\n")) &&
                 english.contains(QStringLiteral("installed release: none\n")) &&
                 english.contains(QStringLiteral("language: en\n")),
             qPrintable(english));
}

void TestLanguage::settingsFailureBox_data() {
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ok");
    QTest::newRow("Turkish") << true << QStringLiteral("Şu dosyaya yazılamıyor: %1.")
                             << QStringLiteral("Tamam");
    QTest::newRow("English") << false << QStringLiteral("Unable to write to %1.")
                             << QStringLiteral("OK");
}

// The settings file cannot be written (a folder holds its name): the box in the chosen
// language, the English exactly as it always was, and the log in English either way.
void TestLanguage::settingsFailureBox() {
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    QFETCH(QString, ok);
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar"), "");
    dir.write(QStringLiteral("tvayarlar.ini/keep"), "");
    const QString program = nativePath(dir.file(QStringLiteral("tvayarlar")));
    dir.write(QStringLiteral("tvayarlar.toml"),
              QByteArray("[ui]\nlanguage = \"") + (turkish ? "tr" : "en") + "\"\n");
    installLanguage(chosenLanguage(configPathBeside(program)));
    runlog::start(dir.file(runlog::fileName()));
    CurrentFolder here(dir.path());

    StartupConfig startup = readStartupConfig(program);
    startup.config.codeHash = quickAccessHash("1234");
    WindowFixture f(startup, program);
    f.form->show();
    f.form->Edit1->setText(QStringLiteral("1234"));
    QTest::mouseClick(f.form->Button1, Qt::LeftButton);
    QTest::mouseClick(f.form->Button2, Qt::LeftButton);
    runlog::stop();

    const QString ini = nativePath(dir.file(QStringLiteral("tvayarlar.ini")));
    QCOMPARE(f.boxTexts(), QStringList{text.arg(ini)});
    QCOMPARE(f.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(QMessageBox(QMessageBox::Critical, {}, {}, QMessageBox::Ok)
                 .button(QMessageBox::Ok)
                 ->text()
                 .remove(QLatin1Char('&')),
             ok);
    const QString log = QString::fromUtf8(dir.read(runlog::fileName()));
    QVERIFY2(log.contains(QStringLiteral("failure: Unable to write to %1.\n").arg(ini)),
             qPrintable(log));
    QCOMPARE(log.contains(QStringLiteral("failure as shown: ") + text.arg(ini)), turkish);
}

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
