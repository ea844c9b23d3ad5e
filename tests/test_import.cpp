// "TXT  import INI": the seven legacy files, or their defaults, carried into the settings file,
// driven through the tool code against a recording window and a real current folder.

#include "settings/ansicodepage.h"
#include "settings/importtool.h"
#include "settings/templatetool.h"
#include "support/recordingwindow.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

namespace {

// The settings file as "SECTION/KEY=value" lines, in file order.
QStringList entriesOf(const QByteArray& bytes) {
    // Decodes with decodeAnsi and splits on CR LF, dropping empty lines. A "[X]" header sets the
    // prefix for the key lines after it, so "[INPOS]\r\nPORTU=1\r\n" gives "INPOS/PORTU=1". Lines
    // before any header get an empty section: "/key=value".
    const QString text = decodeAnsi(bytes);
    QStringList entries;
    QString section;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else
            entries << section + QLatin1Char('/') + line;
    }
    return entries;
}

// Returns the distinct sections in order of first appearance. Because the list is built from
// entries, a header with no keys under it does not appear.
QStringList sectionsOf(const QByteArray& bytes) {
    QStringList sections;
    for (const QString& e : entriesOf(bytes)) {
        const QString s = e.section(QLatin1Char('/'), 0, 0);
        if (!sections.contains(s))
            sections << s;
    }
    return sections;
}

// The entries whose section and key appear in `wanted`, in file order.
QStringList pick(const QStringList& entries, const QStringList& wanted) {
    // Matches only on the "SECTION/KEY" part before the first '=', so values in `wanted` are
    // ignored. Output keeps file order and every matching entry, duplicates included.
    QStringList names;
    for (const QString& w : wanted)
        names << w.section(QLatin1Char('='), 0, 0);
    QStringList out;
    for (const QString& e : entries)
        if (names.contains(e.section(QLatin1Char('='), 0, 0)))
            out << e;
    return out;
}

// The values written for INPOS when inpos.txt is missing or cannot be opened as a file.
const QStringList inposDefaults{"INPOS/SERI_NO=T000000000000", "INPOS/PC_IP=192.168.1.111",
                                "INPOS/PORTU=59000", "INPOS/DURUM=CLOSE"};

// Holds 15 GENEL defaults: seven printer keys sharing one value, then eight more keys. The first
// 13 are the ones yazici.txt lines replace; OSF and EKRAN2 always keep these values, as the full
// import shows.
QStringList yaziciDefaults() {
    QStringList out;
    for (const char* key : {"5LI", "3LU", "RAF1", "RAF2", "RAF3", "POS_YAZICI", "RAPOR_YAZICI"})
        out << QStringLiteral("GENEL/%1=Microsoft Print to PDF").arg(QLatin1String(key));
    return out << "GENEL/FIS_DETAY_ONAY=HAYIR"
               << "GENEL/BARKOD_FIYAT=H"
               << "GENEL/BARKOD_TARIH=E"
               << "GENEL/BARKOD_FIRMA_ADI=VLM TECH FIRMAADI"
               << "GENEL/FIS_BASLIGI=VLM TECH FIS"
               << "GENEL/RAF_BARKODU_BASLIGI=VLM TECH RAF"
               << "GENEL/OSF=70" << QString::fromUtf8("GENEL/EKRAN2=AÇIK");
}

const QStringList kagitDefaults{"YAZDIRMA/OTO_BASLA_ONAY=0", "YAZDIRMA/5LI_ONAY=0",
                                "YAZDIRMA/3LU_ONAY=0",       "YAZDIRMA/RAF1_ONAY=0",
                                "YAZDIRMA/RAF2_ONAY=0",      "YAZDIRMA/RAF3_ONAY=0"};

// Eleven page names for SAYFA1 to SAYFA11. They pass through fromUtf8 because the array holds
// UTF-8 byte strings.
QStringList menuDefaults() {
    QStringList out;
    const char* names[] = {"Genel",    "Bujiteri",  "Hediyelik", "Hırdavat", "Hırdavat2", "Kasa",
                           "Kozmetik", "Kırtasiye", "Metre",     "Textil",   "Züccaciye"};
    for (int i = 0; i < 11; ++i)
        out << QStringLiteral("MENU/SAYFA%1=").arg(i + 1) + QString::fromUtf8(names[i]);
    return out;
}

// The backup times written when saat.txt is missing.
const QStringList saatDefaults{"YEDEKLEME_SAATLERI/SAAT1=10:00", "YEDEKLEME_SAATLERI/SAAT2=16:00"};

// Lines "l1" .. "ln", each ended by CR LF.
QByteArray numberedLines(int n) {
    // For example, n=3 gives "l1\r\nl2\r\nl3\r\n". Tests then read which "lN" landed in which key.
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "l" + QByteArray::number(i) + "\r\n";
    return out;
}

// A shop folder that is the current folder, with the program file "tvayarlar" inside it.
struct ShopFolder {
    // Members are built in declaration order: the temp folder must exist before CurrentFolder
    // makes it the current folder. The window, run values, settings object slot and busy flag are
    // passed to the tools by reference.
    TempFolder tmp;
    CurrentFolder cf{tmp.path()};
    RecordingWindow w;
    RunValues values;
    // The import tool leaves this empty when it completes. Tests use that to tell a finished
    // import from one that failed while still holding the object.
    std::unique_ptr<IniFile> FIni;
    // The re-entry guard for runImportTool. Every test expects it back at false once the tool
    // returns.
    bool busy = false;

    QString program() const { return tmp.file(QStringLiteral("tvayarlar")); }
    // The folder as the program names it: native separators, one at the end.
    QString folder() const { return nativePath(tmp.path() + QLatin1Char('/')); }
    QString subfolder(const char* name) const { return nativePath(folder() + name + '/'); }
    // The settings file lives beside the program file, as "tvayarlar.ini".
    QByteArray settings() const { return tmp.read(QStringLiteral("tvayarlar.ini")); }

    void clickTemplate() { runTemplateTool(w, FIni, program()); }
    // The failure's message, or the empty text.
    QString clickImport() {
        return failureOf([&] { runImportTool(w, values, FIni, busy, program()); });
    }
};

} // namespace

class TestImport : public QObject {
    Q_OBJECT
  private slots:
    void firstImportWithoutFiles();
    void completeImportReadsBackInLayoutOrder();
    void connectionLine_data();
    void connectionLine();
    void stageLines_data();
    void stageLines();
    void upperCase_data();
    void upperCase();
    void connectionKeptAcrossImports();
    void failures_data();
    void failures();
    void templateClickInPauseReplacesSettingsObject();
    void importClickInPauseDoesNothing();
};

void TestImport::firstImportWithoutFiles() {
    // With none of the seven files present, the import still writes defaults for every section
    // except YEDEKLEME_SAATLERI. Only the server case adds that section, and no host was read
    // here.
    ShopFolder shop;
    shop.w.memo = QStringLiteral("earlier");

    QCOMPARE(shop.clickImport(), QString());

    const QString f = shop.folder();
    // The three address keys come from the current folder and its "report" and "update"
    // subfolders. The other connection keys are empty, and PC_TIPI is ISTEMCI because there is no
    // host.
    const QStringList expected = QStringList{"BAGLANTI/LOCAL_IP=",
                                             "BAGLANTI/SUNUCU_IP=",
                                             "BAGLANTI/PC_TIPI=ISTEMCI",
                                             "BAGLANTI/UYGULAMA_ADRES=" + f,
                                             "BAGLANTI/DB_ADRES=",
                                             "BAGLANTI/RAPOR_ADRES=" + shop.subfolder("report"),
                                             "BAGLANTI/UPDATE_ADRES=" + shop.subfolder("update"),
                                             "BAGLANTI/KULLANICI="} +
                                 inposDefaults + yaziciDefaults() +
                                 QStringList{"GENEL/INSTAGRAM_ADRES=VLM TECH INSTA"} +
                                 kagitDefaults + menuDefaults();
    QCOMPARE(entriesOf(shop.settings()), expected);
    // Without a connection file, label1 and label2 are left empty and label3 shows the folder. The
    // memo and processMessages stay untouched because no file was shown.
    QCOMPARE(shop.w.filtered("label"), (QStringList{"label1 ", "label2 ", "label3 " + f}));
    QCOMPARE(shop.w.memo, QStringLiteral("earlier"));
    QCOMPARE(shop.w.processMessagesCalls, 0);
    // The import released its settings object on success.
    QVERIFY(!shop.FIni);
    QVERIFY(shop.w.isButtonEnabled(ToolButton::Button5));
    QVERIFY(!shop.w.isButtonEnabled(ToolButton::Button3)); // as it was before the import
    QVERIFY(!shop.busy);
}

void TestImport::completeImportReadsBackInLayoutOrder() {
    ShopFolder shop;
    // The backup times are held in a variable because saat.txt is shown last, so the memo must end
    // up holding exactly this text.
    const QByteArray saat = "09:30\r\n18:45\r\n";
    // The first line splits at its first colon into host and database path. The second line is the
    // user, written upper-cased as ADMIN.
    shop.tmp.write("baglanti.txt", "localhost:d:\\vlmoda\\db\\2013.vlm\r\nadmin\r\n");
    shop.tmp.write("inpos.txt", "T123456789012\r\n192.168.1.50\r\n59001\r\nopen\r\n");
    // The non-ASCII bytes must reach the settings file unchanged, as the expected bytes below
    // show. Printer names keep their letter case.
    shop.tmp.write("yazici.txt", "Etiket5\r\nEtiket3\r\nRaf1\r\nRaf2\r\nRaf3\r\nPos\r\nRapor\r\n"
                                 "EVET\r\nE\r\nH\r\nFirma\r\nFi\xFE\r\nRaf Ba\xFEl\xFDk\r\n");
    shop.tmp.write("instagram.txt", "@vlm\r\n");
    shop.tmp.write("kagit.txt", "x\r\n1\r\nx\r\n0\r\nx\r\n1\r\nx\r\n0\r\nx\r\n1\r\n");
    // Blank lines give empty page names, not defaults, as SAYFA3 to SAYFA7 show.
    shop.tmp.write("menu.txt",
                   "Ana\r\nO\xF0uz\r\n\r\n\r\n\r\n\r\n\r\nK\xFDrtasiye\r\n\r\n\r\nSon\r\n");
    shop.tmp.write("saat.txt", saat);

    // The template runs first and creates the settings file; the import then writes into it.
    shop.clickTemplate();
    QCOMPARE(shop.clickImport(), QString());

    const QByteArray f = shop.folder().toUtf8();
    // The whole file is compared byte for byte. It fixes the section order, puts INSTAGRAM_ADRES
    // at the end of GENEL after EKRAN2, and leaves LOCAL_IP empty. DURUM is upper-cased while the
    // other INPOS values are not.
    const QByteArray expected = "[BAGLANTI]\r\n"
                                "LOCAL_IP=\r\n"
                                "SUNUCU_IP=localhost\r\n"
                                "PC_TIPI=SUNUCU\r\n"
                                "UYGULAMA_ADRES=" +
                                f +
                                "\r\n"
                                "DB_ADRES=d:\\vlmoda\\db\\2013.vlm\r\n"
                                "RAPOR_ADRES=" +
                                shop.subfolder("report").toUtf8() +
                                "\r\n"
                                "UPDATE_ADRES=" +
                                shop.subfolder("update").toUtf8() +
                                "\r\n"
                                "KULLANICI=ADMIN\r\n"
                                "[INPOS]\r\n"
                                "SERI_NO=T123456789012\r\n"
                                "PC_IP=192.168.1.50\r\n"
                                "PORTU=59001\r\n"
                                "DURUM=OPEN\r\n"
                                "[GENEL]\r\n"
                                "5LI=Etiket5\r\n"
                                "3LU=Etiket3\r\n"
                                "RAF1=Raf1\r\n"
                                "RAF2=Raf2\r\n"
                                "RAF3=Raf3\r\n"
                                "POS_YAZICI=Pos\r\n"
                                "RAPOR_YAZICI=Rapor\r\n"
                                "FIS_DETAY_ONAY=EVET\r\n"
                                "BARKOD_FIYAT=E\r\n"
                                "BARKOD_TARIH=H\r\n"
                                "BARKOD_FIRMA_ADI=Firma\r\n"
                                "FIS_BASLIGI=Fi\xFE\r\n"
                                "RAF_BARKODU_BASLIGI=Raf Ba\xFEl\xFDk\r\n"
                                "OSF=70\r\n"
                                "EKRAN2=A\xC7IK\r\n"
                                "INSTAGRAM_ADRES=@vlm\r\n"
                                "[YAZDIRMA]\r\n"
                                "OTO_BASLA_ONAY=0\r\n"
                                "5LI_ONAY=1\r\n"
                                "3LU_ONAY=0\r\n"
                                "RAF1_ONAY=1\r\n"
                                "RAF2_ONAY=0\r\n"
                                "RAF3_ONAY=1\r\n"
                                "[MENU]\r\n"
                                "SAYFA1=Ana\r\n"
                                "SAYFA2=O\xF0uz\r\n"
                                "SAYFA3=\r\n"
                                "SAYFA4=\r\n"
                                "SAYFA5=\r\n"
                                "SAYFA6=\r\n"
                                "SAYFA7=\r\n"
                                "SAYFA8=K\xFDrtasiye\r\n"
                                "SAYFA9=\r\n"
                                "SAYFA10=\r\n"
                                "SAYFA11=Son\r\n"
                                "[YEDEKLEME_SAATLERI]\r\n"
                                "SAAT1=09:30\r\n"
                                "SAAT2=18:45\r\n";
    QCOMPARE(shop.settings(), expected);

    // Each file is shown and the window served once; the labels follow the connection stage.
    QStringList shown{"memo", "messages", "label1 localhost", "label2 d:\\vlmoda\\db\\2013.vlm",
                      "label3 " + shop.folder()};
    // Each of the six files after the connection file adds one memo update and one processMessages
    // call.
    for (int i = 0; i < 6; ++i)
        shown << "memo"
              << "messages";
    // The filter keeps only memo, message and label events, in order, ignoring button events.
    QCOMPARE(shop.w.events.filter(QRegularExpression("^(memo|messages|label)")), shown);
    QCOMPARE(shop.w.memo, QString::fromLatin1(saat));
    // The host is kept in the run values, which later imports reuse (see
    // connectionKeptAcrossImports).
    QCOMPARE(shop.values.ServerHost, QStringLiteral("localhost"));
    QVERIFY(!shop.FIni);
    QVERIFY(shop.w.isButtonEnabled(ToolButton::Button5));
    // Button3 is enabled here because the template ran before the import. firstImportWithoutFiles
    // shows the import only restores the state it found.
    QVERIFY(shop.w.isButtonEnabled(ToolButton::Button3));

    // The template finds the file now and leaves the imported values.
    shop.clickTemplate();
    QCOMPARE(shop.settings(), expected);
}

void TestImport::connectionLine_data() {
    QTest::addColumn<QByteArray>("baglanti");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("server");

    // Rows show the line splits at its first colon and the user is upper-cased. Only the exact
    // text "localhost" makes this PC the server.
    QTest::newRow("host, drive and path")
        << QByteArray("srv1:d:\\vlmoda\\db\\2013.vlm\r\nadmin") << "srv1"
        << "d:\\vlmoda\\db\\2013.vlm"
        << "ADMIN" << false;
    QTest::newRow("localhost is the server")
        << QByteArray("localhost:c:\\db\\x.vlm\r\nsysdba\r\n") << "localhost"
        << "c:\\db\\x.vlm"
        << "SYSDBA" << true;
    // With no colon the whole line becomes the path and the host is empty. A second line of "u"
    // gives the user "U".
    QTest::newRow("no colon") << QByteArray("vlmoda\r\nu") << ""
                              << "vlmoda"
                              << "U" << false;
    QTest::newRow("starts with a colon") << QByteArray(":c:\\db\r\nu") << ""
                                         << "c:\\db"
                                         << "U" << false;
    // Here the drive's colon is the first colon, so "d" becomes the host and the path loses its
    // drive letter.
    QTest::newRow("only a drive path") << QByteArray("d:\\vlmoda\\db\\2013.vlm\r\nu") << "d"
                                       << "\\vlmoda\\db\\2013.vlm"
                                       << "U" << false;
    // A single line leaves the user empty; it does not fail.
    QTest::newRow("single line: user empty") << QByteArray("srv:p") << "srv"
                                             << "p"
                                             << "" << false;
    QTest::newRow("empty file") << QByteArray() << ""
                                << ""
                                << "" << false;
    // The server comparison is exact. Capitals, the loopback address and spaces on either side all
    // yield a client, and the host is kept as written, spaces included.
    QTest::newRow("LOCALHOST in capitals") << QByteArray("LOCALHOST:p") << "LOCALHOST"
                                           << "p"
                                           << "" << false;
    QTest::newRow("loopback address") << QByteArray("127.0.0.1:p") << "127.0.0.1"
                                      << "p"
                                      << "" << false;
    QTest::newRow("space before") << QByteArray(" localhost:p") << " localhost"
                                  << "p"
                                  << "" << false;
    QTest::newRow("space after") << QByteArray("localhost :p") << "localhost "
                                 << "p"
                                 << "" << false;
}

void TestImport::connectionLine() {
    QFETCH(QByteArray, baglanti);
    QFETCH(QString, host);
    QFETCH(QString, dbPath);
    QFETCH(QString, user);
    QFETCH(bool, server);
    ShopFolder shop;
    shop.tmp.write("baglanti.txt", baglanti);

    QCOMPARE(shop.clickImport(), QString());

    const QStringList entries = entriesOf(shop.settings());
    // Only these four connection keys are checked, through pick. The YEDEKLEME_SAATLERI section
    // must appear exactly in the server rows.
    const QStringList expected{"BAGLANTI/SUNUCU_IP=" + host,
                               QStringLiteral("BAGLANTI/PC_TIPI=") +
                                   (server ? "SUNUCU" : "ISTEMCI"),
                               "BAGLANTI/DB_ADRES=" + dbPath, "BAGLANTI/KULLANICI=" + user};
    QCOMPARE(pick(entries, expected), expected);
    QCOMPARE(sectionsOf(shop.settings()).contains("YEDEKLEME_SAATLERI"), server);
    QCOMPARE(shop.values.ServerHost, host);
    // labels is indexed by label number: labels[1] is label1, the host, and labels[2] is label2,
    // the path.
    QCOMPARE(shop.w.labels[1], host);
    QCOMPARE(shop.w.labels[2], dbPath);
}

void TestImport::stageLines_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // "file", "missing" or "folder"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    // inpos.txt uses four lines and ignores the fifth. DURUM is upper-cased, so "l4" is written as
    // "L4".
    QTest::newRow("inpos full") << "inpos.txt"
                                << "file" << numberedLines(5)
                                << QStringList{"INPOS/SERI_NO=l1", "INPOS/PC_IP=l2",
                                               "INPOS/PORTU=l3", "INPOS/DURUM=L4"};
    // Missing lines in a file that exists give empty values, not defaults.
    QTest::newRow("inpos short") << "inpos.txt"
                                 << "file" << QByteArray("T1\r\n10.0.0.5")
                                 << QStringList{"INPOS/SERI_NO=T1", "INPOS/PC_IP=10.0.0.5",
                                                "INPOS/PORTU=", "INPOS/DURUM="};
    QTest::newRow("inpos empty") << "inpos.txt"
                                 << "file" << QByteArray()
                                 << QStringList{"INPOS/SERI_NO=", "INPOS/PC_IP=", "INPOS/PORTU=",
                                                "INPOS/DURUM="};
    // Defaults appear only when the file cannot be opened: when it is missing, or when a folder
    // stands in its place.
    QTest::newRow("inpos missing") << "inpos.txt"
                                   << "missing" << QByteArray() << inposDefaults;
    QTest::newRow("inpos is a folder") << "inpos.txt"
                                       << "folder" << QByteArray() << inposDefaults;

    QStringList yazici = yaziciDefaults();
    // The 13 file-driven GENEL keys take lines l1 to l13 unchanged. The 14th line is ignored, and
    // OSF and EKRAN2 keep their defaults.
    for (int i = 0; i < 13; ++i)
        yazici[i] = yazici[i].section(QLatin1Char('='), 0, 0) + QStringLiteral("=l%1").arg(i + 1);
    QTest::newRow("yazici, 14th line ignored") << "yazici.txt"
                                               << "file" << numberedLines(14) << yazici;
    QStringList yaziciEmpty = yaziciDefaults();
    // An empty yazici.txt blanks the 13 file-driven keys, but OSF and EKRAN2 still get their
    // defaults.
    for (int i = 0; i < 13; ++i)
        yaziciEmpty[i] = yaziciEmpty[i].section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
    QTest::newRow("yazici empty") << "yazici.txt"
                                  << "file" << QByteArray() << yaziciEmpty;
    QTest::newRow("yazici missing") << "yazici.txt"
                                    << "missing" << QByteArray() << yaziciDefaults();

    // Only the first line is used, and its trailing space is kept.
    QTest::newRow("instagram") << "instagram.txt"
                               << "file" << QByteArray("@shop \r\nx")
                               << QStringList{"GENEL/INSTAGRAM_ADRES=@shop "};
    QTest::newRow("instagram empty")
        << "instagram.txt"
        << "file" << QByteArray() << QStringList{"GENEL/INSTAGRAM_ADRES="};
    QTest::newRow("instagram missing")
        << "instagram.txt"
        << "missing" << QByteArray() << QStringList{"GENEL/INSTAGRAM_ADRES=VLM TECH INSTA"};

    QTest::newRow("kagit, even lines only")
        << "kagit.txt"
        << "file" << numberedLines(12)
        << QStringList{"YAZDIRMA/OTO_BASLA_ONAY=0", "YAZDIRMA/5LI_ONAY=l2",
                       "YAZDIRMA/3LU_ONAY=l4",      "YAZDIRMA/RAF1_ONAY=l6",
                       "YAZDIRMA/RAF2_ONAY=l8",     "YAZDIRMA/RAF3_ONAY=l10"};
    QTest::newRow("kagit short") << "kagit.txt"
                                 << "file" << numberedLines(3)
                                 << QStringList{"YAZDIRMA/OTO_BASLA_ONAY=0", "YAZDIRMA/5LI_ONAY=l2",
                                                "YAZDIRMA/3LU_ONAY=",        "YAZDIRMA/RAF1_ONAY=",
                                                "YAZDIRMA/RAF2_ONAY=",       "YAZDIRMA/RAF3_ONAY="};
    QTest::newRow("kagit missing") << "kagit.txt"
                                   << "missing" << QByteArray() << kagitDefaults;

    QStringList menu;
    for (int i = 1; i <= 11; ++i)
        menu << QStringLiteral("MENU/SAYFA%1=l%1").arg(i);
    QTest::newRow("menu, 12th line ignored") << "menu.txt"
                                             << "file" << numberedLines(12) << menu;
    QTest::newRow("menu missing") << "menu.txt"
                                  << "missing" << QByteArray() << menuDefaults();
    // Rows hold copies of their data, so changing menu[0] here affects only the next row.
    menu[0] = "MENU/SAYFA1=" + QString(4096, 'x');
    // The first line has 5000 characters and its value is cut to 4096. mid(4) drops "l1\r\n", so
    // l2 to l11 still fill SAYFA2 to SAYFA11.
    QTest::newRow("menu, long line cut to 4096")
        << "menu.txt"
        << "file" << QByteArray(5000, 'x') + "\r\n" + numberedLines(11).mid(4) << menu;

    // A bare LF also ends a line, and a missing second line gives an empty SAAT2.
    QTest::newRow("saat") << "saat.txt"
                          << "file" << QByteArray("08:00\n")
                          << QStringList{"YEDEKLEME_SAATLERI/SAAT1=08:00",
                                         "YEDEKLEME_SAATLERI/SAAT2="};
    QTest::newRow("saat missing") << "saat.txt"
                                  << "missing" << QByteArray() << saatDefaults;

    // A leading UTF-8 byte order mark is dropped before the first value, and the rest is read as
    // UTF-8.
    QTest::newRow("UTF-8 mark does not reach the value")
        << "inpos.txt"
        << "file" << QByteArray("\xEF\xBB\xBFT1\r\nip\r\n1\r\nkapal\xC4\xB1")
        << QStringList{"INPOS/SERI_NO=T1", "INPOS/PC_IP=ip", "INPOS/PORTU=1",
                       QString::fromUtf8("INPOS/DURUM=KAPALı")};
    QTest::newRow("LF CR shifts later lines")
        << "inpos.txt"
        << "file" << QByteArray("T1\n\r10.0.0.5\r9000")
        << QStringList{"INPOS/SERI_NO=T1", "INPOS/PC_IP=", "INPOS/PORTU=10.0.0.5",
                       "INPOS/DURUM=9000"};
}

// The connection file names localhost, so that every stage runs.
void TestImport::stageLines() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    ShopFolder shop;
    shop.tmp.write("baglanti.txt", "localhost:c:\\db\r\nu\r\n");
    // "missing" writes nothing. "folder" makes a directory under the file's name, so the stage
    // cannot read it as a file.
    if (kind == QLatin1String("file"))
        shop.tmp.write(file, content);
    else if (kind == QLatin1String("folder"))
        QDir(shop.tmp.path()).mkdir(file);

    QCOMPARE(shop.clickImport(), QString());

    QCOMPARE(pick(entriesOf(shop.settings()), expected), expected);
    // processMessages runs once for each file actually read: the connection file, plus this
    // stage's file when it exists as a file.
    QCOMPARE(shop.w.processMessagesCalls, kind == QLatin1String("file") ? 2 : 1);
}

void TestImport::upperCase_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // Windows-1254
    QTest::addColumn<QString>("entry");

    // The content is in Windows-1254 and the expected entries fix exactly which letters the import
    // changes; the user name follows a first line that gives host "h" and path "p".
    QTest::newRow("user name with Turkish letters")
        << "baglanti.txt"
        << QByteArray("h:p\r\n\xE7"
                      "a\xF0r\xFD \xFEi\xFEli \xF6z\xFCm \xDD")
        << QString::fromUtf8("BAGLANTI/KULLANICI=çAğRı şIşLI öZüM İ");
    QTest::newRow("INPOS state from the file")
        << "inpos.txt" << QByteArray("\r\n\r\n\r\na\xE7\xFDk")
        << QString::fromUtf8("INPOS/DURUM=AçıK");
}

void TestImport::upperCase() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, entry);
    ShopFolder shop;
    shop.tmp.write(file, content);
    QCOMPARE(shop.clickImport(), QString());
    QCOMPARE(pick(entriesOf(shop.settings()), {entry}), QStringList{entry});
}

void TestImport::connectionKeptAcrossImports() {
    ShopFolder shop;
    shop.tmp.write("baglanti.txt", "srv:c:\\db\\x.vlm\r\nadmin\r\n");
    QCOMPARE(shop.clickImport(), QString());
    // The first eight entries are the BAGLANTI section.
    const QStringList first = entriesOf(shop.settings()).mid(0, 8);
    QVERIFY(first.contains("BAGLANTI/DB_ADRES=c:\\db\\x.vlm"));

    // The import released its object; the next one opens the settings file itself.
    QVERIFY(QFile::remove(shop.tmp.file("baglanti.txt")));
    // The second import has no connection file, yet writes the same connection values into an
    // empty settings file. Resetting the run values below empties them, which shows they come from
    // the values kept in RunValues.
    shop.tmp.write("tvayarlar.ini", QByteArray());
    QCOMPARE(shop.clickImport(), QString());
    QCOMPARE(entriesOf(shop.settings()).mid(0, 8), first);

    // A restart forgets them.
    shop.values = RunValues{};
    QCOMPARE(shop.clickImport(), QString());
    QCOMPARE(pick(entriesOf(shop.settings()),
                  {"BAGLANTI/SUNUCU_IP=", "BAGLANTI/DB_ADRES=", "BAGLANTI/KULLANICI="}),
             (QStringList{"BAGLANTI/SUNUCU_IP=", "BAGLANTI/DB_ADRES=", "BAGLANTI/KULLANICI="}));
}

void TestImport::failures_data() {
    QTest::addColumn<QString>("blocked"); // made unreadable, or the settings file made read-only
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("probe");   // keys of the stage that failed
    QTest::addColumn<QStringList>("written"); // what the file holds of them

    // An unreadable connection file fails before any section is written, and ServerHost keeps
    // "before".
    QTest::newRow("baglanti.txt") << "baglanti.txt" << QStringList{} << QStringList{}
                                  << QStringList{};
    // When a stage's file fails, that stage still writes its defaults, except the instagram stage,
    // and the import stops after it.
    QTest::newRow("inpos.txt: defaults still written")
        << "inpos.txt" << QStringList{"BAGLANTI", "INPOS"} << inposDefaults << inposDefaults;
    QTest::newRow("yazici.txt: defaults still written")
        << "yazici.txt" << QStringList{"BAGLANTI", "INPOS", "GENEL"} << yaziciDefaults()
        << yaziciDefaults();
    QTest::newRow("instagram.txt: plain step, nothing written")
        << "instagram.txt" << QStringList{"BAGLANTI", "INPOS", "GENEL"}
        << QStringList{"GENEL/INSTAGRAM_ADRES"} << QStringList{};
    // A failure at the last file still leaves every section written, with the backup times at
    // their defaults.
    QTest::newRow("saat.txt: end step skipped")
        << "saat.txt"
        << QStringList{"BAGLANTI", "INPOS", "GENEL", "YAZDIRMA", "MENU", "YEDEKLEME_SAATLERI"}
        << saatDefaults << saatDefaults;
    // When the settings file is read-only, it keeps only its earlier content.
    QTest::newRow("settings file read-only")
        << "tvayarlar.ini" << QStringList{"OLD"} << QStringList{} << QStringList{};
}

void TestImport::failures() {
    QFETCH(QString, blocked);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, probe);
    QFETCH(QStringList, written);
    // These rows depend on file modes denying access, which does not happen for the superuser.
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root reads and writes every file; run as an unprivileged user"));
    ShopFolder shop;
    shop.values.ServerHost = QStringLiteral("before");
    // Every file holds the same localhost line, so the connection stage makes this PC the server
    // and every later stage, including saat.txt, runs.
    for (const char* name : {"baglanti.txt", "inpos.txt", "yazici.txt", "instagram.txt",
                             "kagit.txt", "menu.txt", "saat.txt"})
        shop.tmp.write(QLatin1String(name), "localhost:c:\\db\r\n");
    const bool settingsBlocked = blocked == QLatin1String("tvayarlar.ini");
    if (settingsBlocked)
        shop.tmp.write(blocked, "[OLD]\r\nx=1\r\n");
    const QString path = shop.tmp.file(blocked);
    // A write-only input file fails to open for reading. A read-only settings file fails on write.
    QFile::setPermissions(path, settingsBlocked ? QFile::ReadOwner : QFile::WriteOwner);

    const QString message = shop.clickImport();

    QCOMPARE(message, settingsBlocked
                          ? "Unable to write to " + path
                          : QStringLiteral("Cannot open file \"%1\". Permission denied").arg(path));
    QCOMPARE(sectionsOf(shop.settings()), sections);
    QCOMPARE(pick(entriesOf(shop.settings()), probe), written);
    QCOMPARE(shop.values.ServerHost, blocked == QLatin1String("baglanti.txt")
                                         ? QStringLiteral("before")
                                         : QStringLiteral("localhost"));
    // After a failure the settings object is not released; the next import uses it.
    QVERIFY(shop.FIni);
    QVERIFY(shop.w.isButtonEnabled(ToolButton::Button5));
    QVERIFY(!shop.busy);

    // Once the file can be used, a new import completes through the object still held.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(shop.clickImport(), QString());
    QVERIFY(!shop.FIni);
    QVERIFY(sectionsOf(shop.settings()).endsWith("YEDEKLEME_SAATLERI"));
}

// A template click served while the import waits replaces the settings object; the remaining
// writes and the flush go through the new one.
void TestImport::templateClickInPauseReplacesSettingsObject() {
    ShopFolder shop;
    shop.tmp.write("baglanti.txt", "localhost:c:\\db\r\n");
    shop.tmp.write("inpos.txt", "T1\r\n");
    // A program in a "bin" subfolder has its settings file at "bin/tvayarlar.ini", apart from the
    // shop's own.
    const QString otherProgram = shop.tmp.file("bin/tvayarlar");
    QDir(shop.tmp.path()).mkdir("bin");
    // The replaced object is kept alive here, so that a write through a stale reference
    // lands in the old file instead of in memory that the new object may reuse.
    std::unique_ptr<IniFile> replaced;
    shop.w.onProcessMessages = [&](int call) {
        if (call != 2) // inpos.txt loaded, its keys not written yet
            return;
        // The current object is moved out and the template builds a new one for the other program.
        // The import must read shop.FIni again after the pause, and its later writes go to the new
        // file.
        replaced = std::move(shop.FIni);
        runTemplateTool(shop.w, shop.FIni, otherProgram);
    };

    QCOMPARE(shop.clickImport(), QString());

    // Only BAGLANTI, written before the swap, is in the first file. INPOS and every later section
    // are in the other program's file.
    QCOMPARE(sectionsOf(shop.settings()), QStringList{"BAGLANTI"});
    const QByteArray other = shop.tmp.read("bin/tvayarlar.ini");
    QCOMPARE(sectionsOf(other),
             (QStringList{"INPOS", "GENEL", "YAZDIRMA", "MENU", "YEDEKLEME_SAATLERI"}));
    QCOMPARE(pick(entriesOf(other), {"INPOS/SERI_NO=T1"}), QStringList{"INPOS/SERI_NO=T1"});
    QVERIFY(!shop.FIni);
}

// The template enables Button3 inside the pause; the guard still keeps a nested import out.
void TestImport::importClickInPauseDoesNothing() {
    ShopFolder shop;
    shop.tmp.write("baglanti.txt", "srv:c:\\db\r\n");
    shop.tmp.write("inpos.txt", "T1\r\n");
    // The template runs before the import, so Button3 starts enabled; the check inside the pause
    // shows the import has disabled it.
    shop.clickTemplate();
    bool button3DisabledInPause = false;
    QStringList nestedEvents;
    shop.w.onProcessMessages = [&](int call) {
        if (call != 1)
            return;
        button3DisabledInPause = !shop.w.isButtonEnabled(ToolButton::Button3);
        runTemplateTool(shop.w, shop.FIni, shop.program());
        const qsizetype before = shop.w.events.size();
        runImportTool(shop.w, shop.values, shop.FIni, shop.busy, shop.program());
        // A nested import that records no events shows the busy guard returned at once.
        nestedEvents = shop.w.events.mid(before);
    };

    QCOMPARE(shop.clickImport(), QString());

    QVERIFY(button3DisabledInPause);
    QCOMPARE(nestedEvents, QStringList{});
    // Two calls come from the connection file and inpos.txt. The nested import added none.
    QCOMPARE(shop.w.processMessagesCalls, 2);
    QCOMPARE(pick(entriesOf(shop.settings()), {"INPOS/SERI_NO=T1"}),
             QStringList{"INPOS/SERI_NO=T1"});
    QVERIFY(!shop.FIni);
    // After the import, Button3 is enabled, the busy flag is cleared and the settings object is
    // released.
    QVERIFY(shop.w.isButtonEnabled(ToolButton::Button3));
    QVERIFY(!shop.busy);
}

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
