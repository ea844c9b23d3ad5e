// The main window's event handlers: each is short and calls the tool code.

#include "tform1.h"

#include "accessgate.h"
#include "apptitle.h"
#include "common/buttonlock.h"
#include "common/failure.h"
#include "common/installationfolders.h"
#include "config/installstate.h"
#include "errordisplay.h"
#include "housekeeping/archivelegacyfiles.h"
#include "log/runlog.h"
#include "platform/fileinfo.h"
#include "settings/importtool.h"
#include "settings/templatetool.h"
#include "update/installationfolder.h"
#include "update/packages.h"
#include "update/updaterun.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

// title_ is built from programFilePath_ after the move; this works because programFilePath_ is
// declared before title_ and members are initialised in declaration order.
TForm1::TForm1(StartupConfig startup, RunValues& values, QString programFilePath,
               BoxHandler boxHandler)
    : startup_(std::move(startup)), values_(values), programFilePath_(std::move(programFilePath)),
      title_(applicationTitle(programFilePath_)), boxHandler_(std::move(boxHandler)) {
    // Controls must exist before FormCreate, which hides Panel1.
    buildControls();
    IdHTTP1.setSettings(httpSettingsOf(startup_.config));
    // Progress callbacks go through runHandler, so a failure while updating progress reaches the
    // error box instead of propagating into the HTTP client.
    IdHTTP1.onWorkBegin = [this](qint64 max) { runHandler([&] { IdHTTP1WorkBegin(max); }); };
    IdHTTP1.onWork = [this](qint64 count) { runHandler([&] { IdHTTP1Work(count); }); };
    IdHTTP1.onWorkEnd = [this] { runHandler([this] { IdHTTP1WorkEnd(); }); };
    // FormCreate runs inside the constructor, before show(), so its boxes have no parent window; a
    // startup error it throws is shown and the window is still built.
    runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::runHandler(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        showFailure(errorDisplayText(std::current_exception()));
    }
    // The log's own trouble stops nothing; it is told once, after what the handler did.
    if (const std::optional<Text> warning = runlog::takeWarning())
        showBox(QMessageBox::Warning, warning->shown());
}

void TForm1::showFailure(const Text& text) {
    runlog::event(QStringLiteral("failure: ") + text.english());
    // The translated text is logged as well only when it differs from the English one.
    if (text.shown() != text.english())
        runlog::event(QStringLiteral("failure as shown: ") + text.shown());
    showBox(QMessageBox::Critical, text.shown());
}

void TForm1::runTool(const QPushButton* button, const std::function<void()>& body) {
    const QString name = QStringLiteral("tool \"%1\" ").arg(button->text());
    runlog::event(name + QStringLiteral("started"));
    try {
        body();
    } catch (...) {
        runlog::event(name + QStringLiteral("failed"));
        // Rethrown after logging, so runHandler still shows it.
        throw;
    }
    runlog::event(name + QStringLiteral("ended"));
}

void TForm1::showBox(QMessageBox::Icon icon, const QString& text) {
    if (boxHandler_) {
        boxHandler_(icon, title_, text);
        return;
    }
    // Parented to the window only once the window is visible, so boxes raised from the constructor
    // stand on their own.
    QMessageBox box(icon, title_, text, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    // Boxes without an icon are centred on the screen's available area.
    if (icon == QMessageBox::NoIcon) {
        box.adjustSize();
        box.move(box.screen()->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

void TForm1::FormCreate() {
    Panel1->hide();
    // BaseUrl appends the release folder to the server URL, which checkServerUrl requires to end
    // in "/" whenever the URL comes from the file.
    values_.RootUrl = startup_.config.serverUrl;
    values_.BaseUrl = values_.RootUrl + QLatin1String(packages::releaseFolder);
    const QString here = installationFolder();
    values_.UpdateDir = here + platform::sep() + folders::update + platform::sep();
    values_.OldTextDir = here + platform::sep() + folders::oldText + platform::sep();
    // A failed creation is not reported here.
    if (!platform::folderExists(values_.UpdateDir))
        (void)platform::createFolder(values_.UpdateDir);
    if (!platform::folderExists(values_.OldTextDir))
        (void)platform::createFolder(values_.OldTextDir);
    // The warning is shown before the error is thrown, so the operator sees both.
    if (!startup_.warning.isEmpty()) {
        runlog::event(QStringLiteral("warning: ") + startup_.warning.english());
        showBox(QMessageBox::Warning, startup_.warning.shown());
    }
    if (!startup_.error.isEmpty())
        throw Failure(startup_.error);
}

void TForm1::FormShow() {
    Edit1->setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs on the first show only; later shows do not move the focus again.
    if (!shown_) {
        shown_ = true;
        runHandler([this] { FormShow(); });
    }
}

void TForm1::Button1Click() {
    const QString typed = Edit1->text();
    // An unreadable configuration locks the gate whatever is typed, and the same error is shown
    // again on each try.
    if (!startup_.error.isEmpty()) {
        Panel1->hide();
        runlog::event(QStringLiteral("access gate: locked, the configuration cannot be read"));
        throw Failure(startup_.error);
    }
    if (startup_.config.codeHash.empty()) {
        Panel1->hide();
        runlog::event(QStringLiteral("access gate: locked, no access code is set"));
        throw Failure(Text::translate("App", "No access code is set in \"%1\". Set one with the "
                                             "command tvayarlar-config set-access-code")
                          .arg(startup_.path));
    }
    // Only a matching code shows the tools; the field is cleared so the code does not stay in it.
    if (accessCodeMatches(typed, startup_.config.codeHash)) {
        runlog::event(QStringLiteral("access gate: opened"));
        Edit1->clear();
        Panel1->show();
    } else {
        // A refused code hides Panel1 and leaves the typed text in Edit1.
        runlog::event(QStringLiteral("access gate: refused a code"));
        Panel1->hide();
    }
}

void TForm1::Edit1KeyPress(QChar& Key) {
    // 13 is what eventFilter gives for Return and Enter; click() emits clicked, so Button1Click
    // runs through connectClick as for a mouse click.
    if (Key.unicode() == 13)
        Button1->click();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // closeWaiting_ is read by closeWhenToolsEnd after each click.
    if (FInstalling || FImporting) {
        closeWaiting_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::closeWhenToolsEnd() {
    // Called after every click handler; it closes only when a close was waiting and neither run
    // flag is still set.
    if (closeWaiting_ && !FInstalling && !FImporting) {
        closeWaiting_ = false;
        close();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text give a null QChar.
        QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = QChar(13);
        runHandler([&] { Edit1KeyPress(typed); });
    }
    // The event is not consumed, so the key still reaches Edit1.
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button2Click() {
    runTool(Button2, [this] { runTemplateTool(*this, FIni, programFilePath_); });
}

void TForm1::Button3Click() {
    runTool(Button3, [this] { runImportTool(*this, values_, FIni, FImporting, programFilePath_); });
}

void TForm1::Button5Click() {
    // A second click while a run goes on does nothing.
    if (FInstalling)
        return;
    // The lock object is held until this click ends, across runTool and runUpdate.
    ButtonLock lock(*this, FInstalling, {ToolButton::Button5, ToolButton::Button4});
    // Built for each click from the current configuration and this window's members.
    UpdateRunContext run{*this,
                         host_,
                         values_,
                         Arch,
                         startup_.config.publicKey,
                         startup_.path,
                         stateFileBeside(programFilePath_),
                         programFilePath_,
                         runEvents};
    runTool(Button5, [&run] { runUpdate(run); });
}

void TForm1::Button4Click() {
    // The installation run owns the update folder until it ends.
    if (FInstalling)
        return;
    runTool(Button4, [this] { housekeeping::archiveLegacyFiles(*this, values_); });
}

void TForm1::DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                          Durability durability) {
    // Forwarded to the window host, which was built with IdHTTP1 and this window.
    host_.DownloadFile(url, dosya, maxBytes, durability);
}

void TForm1::IdHTTP1WorkBegin(qint64 AWorkCountMax) {
    // Progress events are passed on to progress_, which was built on this window.
    progress_.workBegin(AWorkCountMax);
}

void TForm1::IdHTTP1Work(qint64 AWorkCount) {
    progress_.work(AWorkCount);
}

void TForm1::IdHTTP1WorkEnd() {
    progress_.workEnd();
}

void TForm1::DeleteDirectory(const QString& Name) {
    host_.DeleteDirectory(Name);
}
