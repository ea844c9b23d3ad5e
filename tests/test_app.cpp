// The main window: controls, start-up, the access gate and the error display.

#include "app/apptitle.h"
#include "app/errordisplay.h"
#include "app/singlecopy.h"
#include "common/failure.h"
#include "support/appfixture.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QProcess>
#include <QStyle>
#include <QTest>

#include <stdexcept>
#include <sys/stat.h>

#ifdef _WIN32
#include "platform/accesscontrol_win.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// Gives the file the access control list in sddl, with @OWNER@ standing for its owner.
bool setAccessControl(const QString& path, QString sddl) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    // Only the owner is requested; owner then points into the descriptor returned in current.
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &current) != ERROR_SUCCESS)
        return false;
    LPWSTR ownerText = nullptr;
    const bool named = ConvertSidToStringSidW(owner, &ownerText);
    // current is freed only after the owner's SID has been turned into text, since owner points
    // into it.
    LocalFree(current);
    if (!named)
        return false;
    // For example, "D:P(A;;FA;;;@OWNER@)" becomes a protected list that grants full access to that
    // SID alone.
    sddl.replace(QStringLiteral("@OWNER@"), QString::fromWCharArray(ownerText));
    LocalFree(ownerText);
    PSECURITY_DESCRIPTOR wanted = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.toStdWString().c_str(),
                                                              SDDL_REVISION_1, &wanted, nullptr))
        return false;
    // Only the DACL is replaced; the owner and the other parts stay as they were.
    const bool set = SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, wanted);
    LocalFree(wanted);
    return set;
}

} // namespace
#endif

// Each _data slot supplies the rows for the slot of the same name without the suffix.
class TestApp : public QObject {
    Q_OBJECT
  private slots:
    void initialState();
    void geometry_data();
    void geometry();
    void progressBarHoldsPositionInRange_data();
    void progressBarHoldsPositionInRange();
    void gate_data();
    void gate();
    void wrongCodeLocksOpenPanelAndKeepsButtonStates();
    void enterInEmptyBoxRunsGate();
    void missingAccessCodeIsExplained();
    void creationFolders();
    void unwritableCurrentFolderIsSilent();
    void secondCopyInTheFolderIsRefused();
    void configurationErrorShownAndGateLocked();
    void configurationWritableByOthersWarns_data();
    void configurationWritableByOthersWarns();
    void accessControlListsThatWarn_data();
    void accessControlListsThatWarn();
    void errorText_data();
    void errorText();
    void applicationTitle_data();
    void applicationTitle();
};

void TestApp::initialState() {
    // With code "1234" configured, start-up should show no message box.
    WindowFixture f(startupWithCode("1234"));
    TForm1& w = *f.form;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Tavlin Update 2026"));
    QVERIFY(!w.Panel1->isVisible());
    QCOMPARE(w.Label1->text(), QStringLiteral("Label1"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Label2"));
    QCOMPARE(w.Label3->text(), QStringLiteral("Label3"));
    // The code box has focus, so the code can be typed at once.
    QCOMPARE(w.focusWidget(), w.Edit1);
    QCOMPARE(w.Edit1->placeholderText(), QStringLiteral("Şifre Giriniz"));
    QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(w.Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w.Edit1),
             int('*'));
    // Before the gate opens, Button2 is the only one of these controls that is enabled.
    QVERIFY(w.Button2->isEnabled());
    QVERIFY(!w.Button3->isEnabled());
    QVERIFY(!w.Button5->isEnabled());
    QVERIFY(!w.Button4->isEnabled());
    QVERIFY(!w.Memo1->isEnabled());
    QCOMPARE(w.ProgressBar->minimum(), 0);
    QCOMPARE(w.ProgressBar->maximum(), 100);
    QCOMPARE(w.ProgressBar->value(), 0);
    QCOMPARE(w.Label4->text(), QStringLiteral("indirliyor.."));
    QCOMPARE(w.Label27->text(), QStringLiteral("0/0"));
    QVERIFY(f.boxes.empty());
}

void TestApp::geometry_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("Edit1") << "Edit1" << QRect(8, 8, 121, 23);
    QTest::newRow("Button1") << "Button1" << QRect(135, 8, 121, 23);
    // Panel1's children are placed relative to the panel, so Button2 at y 11 sits at y 114 in the
    // window.
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 103, 256, 418);
    QTest::newRow("Button2") << "Button2" << QRect(21, 11, 214, 25);
    QTest::newRow("Button3") << "Button3" << QRect(21, 56, 214, 25);
    QTest::newRow("Button5") << "Button5" << QRect(21, 101, 214, 25);
    QTest::newRow("Label4") << "Label4" << QRect(1, 136, 254, 15);
    QTest::newRow("Label27") << "Label27" << QRect(1, 151, 254, 15);
    QTest::newRow("ProgressBar") << "ProgressBar" << QRect(21, 176, 214, 26);
    QTest::newRow("Button4") << "Button4" << QRect(21, 222, 214, 25);
    QTest::newRow("Memo1") << "Memo1" << QRect(1, 257, 254, 160);
}

void TestApp::geometry() {
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    WindowFixture f(startupWithCode("1234"));
    TForm1& w = *f.form;
    // at() throws for a name missing from this map, so every row's control must be listed here.
    const std::map<QString, QWidget*> controls{
        {"Edit1", w.Edit1},     {"Button1", w.Button1}, {"Panel1", w.Panel1},
        {"Button2", w.Button2}, {"Button3", w.Button3}, {"Button5", w.Button5},
        {"Label4", w.Label4},   {"Label27", w.Label27}, {"ProgressBar", w.ProgressBar},
        {"Button4", w.Button4}, {"Memo1", w.Memo1}};
    QCOMPARE(controls.at(control)->geometry(), expected);
    // The window's own fixed size is checked in every row.
    QCOMPARE(w.size(), QSize(259, 529));
    w.resize(600, 800); // resizing moves and stretches nothing
    QCOMPARE(controls.at(control)->geometry(), expected);
}

void TestApp::progressBarHoldsPositionInRange_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("held"); // the position of 80 left by a transfer, after the maximum
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("shown");
    // Each row sets position 80, then a new maximum, then a new position; above the range, 1500 is
    // shown as 1000.
    QTest::newRow("within the range") << 1000 << 80 << 400 << 0 << 400;
    QTest::newRow("above the range: held at the maximum") << 1000 << 80 << 1500 << 0 << 1000;
    QTest::newRow("below the range: held at the minimum") << 1000 << 80 << -3 << 0 << 0;
    QTest::newRow("maximum below the old position") << 50 << 50 << 20 << 0 << 20;
    // A maximum of -10 pulls the minimum down to -10 and the held 80 to -10; the later position 5
    // is clamped to -10 as well.
    QTest::newRow("maximum below the minimum lowers it") << -10 << -10 << 5 << -10 << -10;
}

void TestApp::progressBarHoldsPositionInRange() {
    QFETCH(int, maximum);
    QFETCH(int, held);
    QFETCH(int, position);
    QFETCH(int, minimum);
    QFETCH(int, shown);
    WindowFixture f(startupWithCode("1234"));
    TForm1& w = *f.form;
    w.show();
    // 80 stands for the position a transfer leaves before the maximum changes.
    w.setProgressPosition(80);

    w.setProgressMaximum(maximum);
    QCOMPARE(w.ProgressBar->value(), held);
    w.setProgressPosition(position);

    QCOMPARE(w.ProgressBar->minimum(), minimum);
    QCOMPARE(w.ProgressBar->maximum(), maximum);
    QCOMPARE(w.ProgressBar->value(), shown);
    // The stored position is the clamped value, not the one requested.
    QCOMPARE(w.progressPosition(), shown);
}

void TestApp::gate_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    // Only an exact match opens: no trimming, no case folding, and dotless ı is not i.
    QTest::newRow("exact") << "Kod-9ı" << true;
    QTest::newRow("leading blank") << " Kod-9ı" << false;
    QTest::newRow("trailing blank") << "Kod-9ı " << false;
    QTest::newRow("other case") << "kod-9ı" << false;
    QTest::newRow("dotless i as dotted") << "Kod-9i" << false;
    QTest::newRow("prefix") << "Kod-9" << false;
    QTest::newRow("empty") << "" << false;
}

void TestApp::gate() {
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    WindowFixture f(startupWithCode("Kod-9ı"));
    TForm1& w = *f.form;
    w.show();
    w.Edit1->setText(typed);
    // Return in the code box runs the gate.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(w.Panel1->isVisible(), opens);
    // An opened gate clears the box; a refused code stays in it.
    QCOMPARE(w.Edit1->text(), opens ? QString() : typed);
    QVERIFY(f.boxes.empty());
    if (opens) {
        QVERIFY(w.Button2->isEnabled());
        QVERIFY(!w.Button3->isEnabled() && !w.Button5->isEnabled() && !w.Button4->isEnabled());
    }
}

void TestApp::wrongCodeLocksOpenPanelAndKeepsButtonStates() {
    WindowFixture f(startupWithCode("1234"));
    TForm1& w = *f.form;
    w.show();
    w.Edit1->setText(QStringLiteral("1234"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.Panel1->isVisible());
    // Enabled by hand, to check that the gate leaves button states as it finds them.
    w.Button3->setEnabled(true);
    w.Edit1->setText(QStringLiteral("9999"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // A wrong code closes a panel that is already open and keeps the typed text.
    QVERIFY(!w.Panel1->isVisible());
    QCOMPARE(w.Edit1->text(), QStringLiteral("9999"));
    w.Edit1->setText(QStringLiteral("1234"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.Panel1->isVisible());
    QVERIFY(w.Button3->isEnabled());
}

void TestApp::enterInEmptyBoxRunsGate() {
    WindowFixture f(startupWithCode("1234"));
    TForm1& w = *f.form;
    w.show();
    int gateRuns = 0;
    // Gate runs are counted through Button1's clicked signal, which the Enter key triggers.
    connect(w.Button1, &QPushButton::clicked, [&] { ++gateRuns; });
    // Keypad Enter in the empty box runs the gate once; the digits typed after it do not run it
    // again.
    QTest::keyClick(w.Edit1, Qt::Key_Enter);
    QTest::keyClicks(w.Edit1, QStringLiteral("12"));
    QCOMPARE(gateRuns, 1);
    QVERIFY(!w.Panel1->isVisible());
    QCOMPARE(w.Edit1->text(), QStringLiteral("12")); // other keys go into the box as usual
}

void TestApp::missingAccessCodeIsExplained() {
    // With no access code configured the gate refuses, and it explains why in a critical box.
    WindowFixture f(startupWithCode(""));
    TForm1& w = *f.form;
    w.Edit1->setText(QStringLiteral("anything"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(!w.Panel1->isVisible());
    QCOMPARE(f.boxes.size(), size_t(1));
    QCOMPARE(f.boxes[0].icon, QMessageBox::Critical);
    // The box must name the configuration file to fix and the command that sets the code.
    QVERIFY(f.boxes[0].text.contains(QStringLiteral("/nowhere/tvayarlar.toml")));
    QVERIFY(f.boxes[0].text.contains(QStringLiteral("tvayarlar-config set-access-code")));
}

void TestApp::creationFolders() {
    TempFolder dir;
    // An existing update folder and its file must survive start-up.
    dir.write(QStringLiteral("update/keep.txt"), "kept");
    CurrentFolder here(dir.path());
    WindowFixture f(startupWithCode("1234"));
    // Both folders are derived from the current folder, in native separators.
    QCOMPARE(f.values.UpdateDir, nativePath(dir.path() + QStringLiteral("/update/")));
    QCOMPARE(f.values.OldTextDir, nativePath(dir.path() + QStringLiteral("/eskitxt/")));
    QCOMPARE(f.values.BaseUrl, QStringLiteral("http://127.0.0.1:8080/2026/"));
    QCOMPARE(f.values.RootUrl, QStringLiteral("http://127.0.0.1:8080/"));
    QCOMPARE(dir.read(QStringLiteral("update/keep.txt")), QByteArray("kept"));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("eskitxt"))).isDir());
    QVERIFY(f.boxes.empty());
}

void TestApp::unwritableCurrentFolderIsSilent() {
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write into a read-only folder"));
    TempFolder dir;
    // Read and enter only, so nothing can be created in the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    CurrentFolder here(dir.path());
    WindowFixture f(startupWithCode("1234"));
    QVERIFY(f.boxes.empty());
    QVERIFY(!dir.exists(QStringLiteral("update")));
    // The update folder is still named, although it could not be made.
    QCOMPARE(f.values.UpdateDir, dir.path() + QStringLiteral("/update/"));
    // No lock file can be made there; the program goes on without one.
    QStringList told;
    // A folder where no lock file can be made still counts as claimed, and nothing is told to the
    // user.
    QVERIFY(claimInstallationFolder(dir.path(), [&](const QString& text) { told << text; }));
    QCOMPARE(told, QStringList());
}

// The program holds its installation folder while it runs; a second copy there is told so,
// and the system frees the folder when the first one dies.
void TestApp::secondCopyInTheFolderIsRefused() {
    TempFolder shop;
    const QString folder = nativePath(shop.path());
    // The folder of the program's executable, which a running copy also holds.
    const QString programFolder = nativePath(QFileInfo(QStringLiteral(TV_APP_PROGRAM)).path());
    QStringList told;
    const auto tell = [&](const QString& text) { told << text; };
    QProcess first;
    first.setWorkingDirectory(shop.path());
    first.start(QStringLiteral(TV_APP_PROGRAM), {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(shop.exists(QStringLiteral("eskitxt")), 60000); // its window is up

    // Refused while the first copy runs; the exact message is checked.
    QVERIFY(!claimInstallationFolder(folder, tell));
    QCOMPARE(told, QStringList{"Another copy of the program is already running in \"" + folder +
                               "\". Use that copy, or close it before starting the program "
                               "again."});
    // It holds the program's own folder as well, where its update journal lies: a copy started
    // from another folder is refused too.
    TempFolder elsewhere;
    QVERIFY(!claimProgramFolders(nativePath(elsewhere.path()), programFolder, tell));
    QCOMPARE(told.size(), 2);
    QVERIFY(told.last().contains("\"" + programFolder + "\""));
    first.kill();
    QVERIFY(first.waitForFinished(60000));
    {
        // Within this scope this process holds the folder, so a second claim from the same process
        // is refused and adds the third message.
        const auto mine = claimInstallationFolder(folder, tell);
        QVERIFY(mine && mine->held());
        QVERIFY(!claimInstallationFolder(folder, tell));
    }
    // The hold ended with mine's scope, so the folder can be claimed again without a new message.
    QVERIFY(claimInstallationFolder(folder, tell)->held());
    QCOMPARE(told.size(), 3);
    QVERIFY(claimProgramFolders(nativePath(elsewhere.path()), programFolder, tell));
}

void TestApp::configurationErrorShownAndGateLocked() {
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar"), "");
    dir.write(QStringLiteral("tvayarlar.toml"),
              "[update]\nserver_url = \"http://x/\"\nbroken = \n");
    const QString program = dir.file(QStringLiteral("tvayarlar"));
    StartupConfig startup = readStartupConfig(program);
    // The code hash is set by hand, so the locked gate is due to the configuration error and not
    // to a missing code.
    startup.config.codeHash = quickAccessHash("1234");
    WindowFixture f(startup, program);
    QCOMPARE(f.boxes.size(), size_t(1));
    QVERIFY2(f.boxes[0].text.contains(nativePath(dir.file(QStringLiteral("tvayarlar.toml"))) +
                                      QStringLiteral(", line 3")),
             qPrintable(f.boxes[0].text));
    f.form->Edit1->setText(QStringLiteral("1234"));
    QTest::mouseClick(f.form->Button1, Qt::LeftButton);
    QVERIFY(!f.form->Panel1->isVisible());
    // Even the right code is refused, and the refusal adds a second box.
    QCOMPARE(f.boxes.size(), size_t(2));
}

void TestApp::configurationWritableByOthersWarns_data() {
    QTest::addColumn<int>("mode");     // on Linux
    QTest::addColumn<QString>("dacl"); // on Windows, in SDDL; @OWNER@ is the file's owner
    QTest::addColumn<bool>("warns");
    // wine keeps of a list only what its file's mode bits can hold: the owner and everyone.
    // The other forms of a list are checked in accessControlListsThatWarn.
    const QString owner = QStringLiteral("D:P(A;;FA;;;@OWNER@)");
    // 0600 and 0644 give no one but the owner write access, so they do not warn; 0620 and 0602 let
    // group or others write.
    QTest::newRow("owner only") << 0600 << owner << false;
    QTest::newRow("group and others may read") << 0644 << owner + "(A;;FR;;;WD)" << false;
    // This row has no Windows list, so it is skipped there.
    QTest::newRow("group may write") << 0620 << QString() << true;
    QTest::newRow("others may write") << 0602 << owner + "(A;;FW;;;WD)" << true;
}

// The warning does not lock the gate: the file itself is sound.
void TestApp::configurationWritableByOthersWarns() {
    QFETCH(int, mode);
    QFETCH(QString, dacl);
    QFETCH(bool, warns);
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar"), "");
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    dir.write(QStringLiteral("tvayarlar.toml"),
              QByteArray("[access]\ncode_hash = \"") + quickAccessHash("1234").c_str() + "\"\n");
#ifdef _WIN32
    Q_UNUSED(mode);
    if (dacl.isEmpty())
        QSKIP("a list that wine cannot keep; see accessControlListsThatWarn");
    QVERIFY(setAccessControl(file, dacl));
    const QString shown = nativePath(file);
#else
    Q_UNUSED(dacl);
    // chmod sets the mode exactly, so the umask in force when the file was written plays no part.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    const QString shown = file;
#endif
    const QString program = dir.file(QStringLiteral("tvayarlar"));
    WindowFixture f(readStartupConfig(program), program);
    if (warns) {
        // The warning text is checked word for word, with the path as the program shows it.
        QCOMPARE(f.boxTexts(),
                 QStringList{"Users other than its owner can change the configuration file \"" +
                             shown +
                             "\", and whoever changes it chooses the update server and its key. "
                             "Make it writable by its owner only (chmod 600)."});
        QCOMPARE(f.boxes[0].icon, QMessageBox::Warning);
    } else {
        QVERIFY2(f.boxes.empty(), qPrintable(f.boxTexts().join('\n')));
    }
    f.form->show();
    f.form->Edit1->setText(QStringLiteral("1234"));
    QTest::mouseClick(f.form->Button1, Qt::LeftButton);
    QVERIFY(f.form->Panel1->isVisible());
}

void TestApp::accessControlListsThatWarn_data() {
    QTest::addColumn<QString>("descriptor"); // in SDDL
    QTest::addColumn<bool>("warns");
    // A made-up owner SID; each row adds entries to a protected list that gives this owner full
    // access.
    const QString owner = QStringLiteral("O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;S-1-5-21-1-2-3-1001)");
    QTest::newRow("owner only") << owner << false;
    QTest::newRow("users may read") << owner + "(A;;FR;;;BU)" << false;
    QTest::newRow("users may write") << owner + "(A;;FRFW;;;BU)" << true;
    QTest::newRow("another user may write") << owner + "(A;;FW;;;S-1-5-21-1-2-3-1002)" << true;
    QTest::newRow("everyone may write") << owner + "(A;;FW;;;WD)" << true;
    QTest::newRow("Administrators, SYSTEM and the owner's rights")
        << owner + "(A;;FA;;;BA)(A;;FA;;;SY)(A;;FA;;;OW)(A;;FR;;;BU)" << false;
    // The ID flag marks an inherited entry; inherited write access still warns.
    QTest::newRow("signed-in users may change it, from the drive's root")
        << owner + "(A;ID;0x1301bf;;;AU)" << true;
    QTest::newRow("users may only append") << owner + "(A;;0x4;;;BU)" << true;
    QTest::newRow("users may delete it") << owner + "(A;;SD;;;BU)" << true;
    QTest::newRow("users may change the list") << owner + "(A;;WD;;;BU)" << true;
    // OI, CI and IO make the entry inherit-only, so it applies to objects below and not to the
    // file itself.
    QTest::newRow("an entry only for what is made below") << owner + "(A;OICIIO;FA;;;BU)" << false;
    QTest::newRow("a denying entry does not take it back")
        << QStringLiteral("O:S-1-5-21-1-2-3-1001D:P(D;;FW;;;BU)(A;;FA;;;BU)") << true;
    // An empty DACL grants nothing, whereas a missing one grants everything.
    QTest::newRow("an empty list: no one may open it") << QStringLiteral("O:BAD:") << false;
    QTest::newRow("no list at all: everyone may do everything") << QString() << true;
}

// The rule on the lists that wine cannot keep with a file.
void TestApp::accessControlListsThatWarn() {
#ifndef _WIN32
    QSKIP("Windows only: an access control list");
#else
    QFETCH(QString, descriptor);
    QFETCH(bool, warns);
    // SDDL's "NO_ACCESS_CONTROL" gives an empty list under wine, so no list is made by hand.
    SECURITY_DESCRIPTOR noList{};
    // For the empty row, a DACL marked present but null gives a descriptor with no list at all.
    PSECURITY_DESCRIPTOR sd = &noList;
    if (descriptor.isEmpty())
        QVERIFY(InitializeSecurityDescriptor(&noList, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&noList, TRUE, nullptr, FALSE));
    else
        QVERIFY(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            reinterpret_cast<const wchar_t*>(descriptor.utf16()), SDDL_REVISION_1, &sd, nullptr));
    const bool others = platform::win::othersMayWrite(sd);
    // Only a converted descriptor was allocated by the system and needs LocalFree.
    if (sd != &noList)
        LocalFree(sd);
    QCOMPARE(others, warns);
#endif
}

namespace {
void throwNested(const QString& outer, const QString& inner) {
    try {
        throw Failure(inner);
    } catch (...) {
        // Failure(outer) is thrown carrying the inner Failure as its nested exception.
        std::throw_with_nested(Failure(outer));
    }
}
} // namespace

void TestApp::errorText_data() {
    QTest::addColumn<int>("kind"); // 0 plain, 1 nested, 2 std::exception
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("shown");
    // A full stop is added after a letter, digit, colon or question mark, so "why?" becomes
    // "why?.". Nothing is added after a blank, "!", ")", "," or "-", or when the message already
    // ends in a full stop, and an empty message stays empty.
    QTest::newRow("letter") << 0 << "Unable to write to /x/tvayarlar.ini"
                            << ""
                            << "Unable to write to /x/tvayarlar.ini.";
    QTest::newRow("full stop") << 0 << "Connection Closed Gracefully."
                               << ""
                               << "Connection Closed Gracefully.";
    QTest::newRow("digit") << 0 << "code 7"
                           << ""
                           << "code 7.";
    QTest::newRow("colon") << 0 << "failed:"
                           << ""
                           << "failed:.";
    QTest::newRow("question mark") << 0 << "why?"
                                   << ""
                                   << "why?.";
    QTest::newRow("blank") << 0 << "ends "
                           << ""
                           << "ends ";
    QTest::newRow("exclamation") << 0 << "stop!"
                                 << ""
                                 << "stop!";
    QTest::newRow("parenthesis") << 0 << "(x)"
                                 << ""
                                 << "(x)";
    QTest::newRow("comma") << 0 << "a,"
                           << ""
                           << "a,";
    QTest::newRow("hyphen") << 0 << "a-"
                            << ""
                            << "a-";
    QTest::newRow("non-ASCII letter") << 0 << "Tamamlandı"
                                      << ""
                                      << "Tamamlandı.";
    QTest::newRow("empty") << 0 << ""
                           << ""
                           << "";
    // With a nested failure the inner message is shown; when it is empty, the outer one is shown
    // instead.
    QTest::newRow("nested") << 1 << "outer"
                            << "inner text"
                            << "inner text.";
    QTest::newRow("nested, empty inner") << 1 << "outer"
                                         << ""
                                         << "outer.";
    QTest::newRow("standard exception") << 2 << "bad thing"
                                        << ""
                                        << "bad thing.";
}

void TestApp::errorText() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, inner);
    QFETCH(QString, shown);
    std::exception_ptr failure;
    try {
        if (kind == 0)
            throw Failure(message);
        if (kind == 1)
            throwNested(message, inner);
        // Reached only for kind 2, since the other kinds throw above.
        throw std::runtime_error(message.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    // Holding the failure as an exception_ptr lets the display code be tried on each kind in the
    // same way.
    QCOMPARE(errorDisplayText(failure).shown(), shown);
}

void TestApp::applicationTitle_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    // Going by the rows, the last extension is dropped, the first character is kept as it is and
    // the rest is lowercased, so "TVAYARLAR.EXE" gives "Tvayarlar".
    QTest::newRow("plain") << "/opt/tavlin/tvayarlar"
                           << "tvayarlar";
    QTest::newRow("windows name") << "C:/Tavlin/TVAYARLAR.EXE"
                                  << "Tvayarlar";
    QTest::newRow("dots") << "/a/My.Tool.exe"
                          << "My.tool";
}

void TestApp::applicationTitle() {
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(program), title);
}

// QTEST_MAIN rather than the guiless form, because these tests create widgets.
QTEST_MAIN(TestApp)
#include "test_app.moc"
