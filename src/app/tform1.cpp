#include "tform1.h"

#include "accessgate.h"
#include "apptitle.h"
#include "common/buttonlock.h"
#include "common/failure.h"
#include "config/installstate.h"
#include "errordisplay.h"
#include "files/deletedirectory.h"
#include "housekeeping/archivelegacyfiles.h"
#include "net/downloadfile.h"
#include "platform/fileinfo.h"
#include "platform/shellopen.h"
#include "settings/importtool.h"
#include "settings/settingslayout.h"
#include "settings/templatetool.h"
#include "update/installationfolder.h"
#include "update/killtask.h"
#include "update/packages.h"
#include "update/updaterun.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>

TForm1::TForm1(StartupConfig startup, RunValues& values, QString programFilePath,
               BoxHandler boxHandler)
    : startup_(std::move(startup)), values_(values), programFilePath_(std::move(programFilePath)),
      title_(applicationTitle(programFilePath_)), boxHandler_(std::move(boxHandler)) {
    buildControls();
    IdHTTP1.setSettings(httpSettingsOf(startup_.config));
    IdHTTP1.onWorkEnd = [this] { runHandler([this] { IdHTTP1WorkEnd(); }); };
    runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

namespace {

QPushButton* button(QWidget* parent, const QString& caption, QRect geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(geometry);
    return b;
}

QLabel* label(QWidget* parent, const QString& caption, QRect geometry) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(geometry);
    return l;
}

} // namespace

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Tavlin Update 2026"));
    setWindowIcon(QIcon(QStringLiteral(":/tvayarlar.png")));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(259, 529);

    buildGate();
    buildPanel();

    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Panel1);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button5);
    setTabOrder(Button5, ProgressBar);
    setTabOrder(ProgressBar, Button4);
    setTabOrder(Button4, Memo1);

    connectClick(Button1, &TForm1::Button1Click);
    connectClick(Button2, &TForm1::Button2Click);
    connectClick(Button3, &TForm1::Button3Click);
    connectClick(Button5, &TForm1::Button5Click);
    connectClick(Button4, &TForm1::Button4Click);
}

void TForm1::buildGate() {
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 8, 121, 23);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Edit1->setPlaceholderText(QStringLiteral("Şifre Giriniz"));
    Edit1->installEventFilter(this);
    Button1 = button(this, QStringLiteral("Giriş"), {135, 8, 121, 23});
    Label1 = label(this, QStringLiteral("Label1"), {8, 40, 34, 15});
    Label2 = label(this, QStringLiteral("Label2"), {8, 61, 34, 15});
    Label3 = label(this, QStringLiteral("Label3"), {8, 82, 34, 15});
    for (QLabel* l : {Label1, Label2, Label3})
        l->adjustSize();
}

void TForm1::buildPanel() {
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 103, 256, 418);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Button2 = button(Panel1, QStringLiteral("INI Kontrol / Yarat"), {21, 11, 214, 25});
    Button3 = button(Panel1, QStringLiteral("TXT  import INI"), {21, 56, 214, 25});
    Button5 = button(Panel1, QStringLiteral("Dosyaları İndir"), {21, 101, 214, 25});
    Label4 = label(Panel1, QStringLiteral("indirliyor.."), {1, 136, 254, 15});
    Label27 = label(Panel1, QStringLiteral("0/0"), {1, 151, 254, 15});
    for (QLabel* l : {Label4, Label27})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ProgressBar = new QProgressBar(Panel1);
    ProgressBar->setGeometry(21, 176, 214, 26);
    progressBar_.showOn(*ProgressBar);
    ProgressBar->setTextVisible(false);
    Button4 = button(Panel1, QStringLiteral("Temp Temizle"), {21, 222, 214, 25});
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setGeometry(1, 257, 254, 160);
    Memo1->setEnabled(false);
    for (QPushButton* b : {Button3, Button5, Button4})
        b->setEnabled(false);
}

void TForm1::connectClick(QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
}

void TForm1::runHandler(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        if (const std::optional<QString> text = errorDisplayText(std::current_exception()))
            showBox(QMessageBox::Critical, *text);
    }
}

void TForm1::showBox(QMessageBox::Icon icon, const QString& text) {
    if (boxHandler_) {
        boxHandler_(icon, title_, text);
        return;
    }
    QMessageBox box(icon, title_, text, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    if (icon == QMessageBox::NoIcon) {
        box.adjustSize();
        box.move(box.screen()->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

void TForm1::FormCreate() {
    Panel1->hide();
    values_.RootUrl = startup_.config.serverUrl;
    values_.BaseUrl = values_.RootUrl + QLatin1String(packages::releaseFolder);
    const QString here = installationFolder();
    values_.UpdateDir = here + platform::sep() + QStringLiteral("update") + platform::sep();
    values_.OldTextDir = here + platform::sep() + QStringLiteral("eskitxt") + platform::sep();
    if (!platform::folderExists(values_.UpdateDir))
        (void)platform::createFolder(values_.UpdateDir);
    if (!platform::folderExists(values_.OldTextDir))
        (void)platform::createFolder(values_.OldTextDir);
    if (!startup_.warning.isEmpty())
        showBox(QMessageBox::Warning, startup_.warning);
    if (!startup_.error.isEmpty())
        throw Failure(startup_.error);
}

void TForm1::FormShow() {
    Edit1->setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        runHandler([this] { FormShow(); });
    }
}

void TForm1::Button1Click() {
    const QString typed = Edit1->text();
    if (!startup_.error.isEmpty()) {
        Panel1->hide();
        throw Failure(startup_.error);
    }
    if (startup_.config.codeHash.empty()) {
        Panel1->hide();
        throw Failure(QStringLiteral("No access code is set in \"%1\". Set one with the command "
                                     "tvayarlar-config set-access-code")
                          .arg(startup_.path));
    }
    if (accessCodeMatches(typed, startup_.config.codeHash)) {
        Edit1->clear();
        Panel1->show();
    } else {
        Panel1->hide();
    }
}

void TForm1::Edit1KeyPress(QChar& Key) {
    if (Key.unicode() == 13)
        Button1->click();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = QChar(13);
        runHandler([&] { Edit1KeyPress(typed); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button2Click() {
    runTemplateTool(*this, FIni, programFilePath_);
}

void TForm1::Button3Click() {
    runImportTool(*this, values_, FIni, FImporting, programFilePath_);
}

void TForm1::Button5Click() {
    if (FInstalling)
        return;
    ButtonLock lock(*this, FInstalling, {ToolButton::Button5, ToolButton::Button4});
    UpdateRunContext run{
        *this,
        *this,
        values_,
        Arch,
        startup_.config.publicKey,
        startup_.path,
        {settingsFileName(), QFileInfo(settingsFilePathFor(programFilePath_)).fileName()}};
    run.statePath = stateFileBeside(programFilePath_);
    runUpdate(run);
}

void TForm1::Button4Click() {
    // The installation run owns the update folder until it ends.
    if (FInstalling)
        return;
    housekeeping::archiveLegacyFiles(*this, values_);
}

void TForm1::DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                          Durability durability) {
    IdHTTP1.onWorkBegin = [this](qint64 max) { runHandler([&] { IdHTTP1WorkBegin(max); }); };
    IdHTTP1.onWork = [this](qint64 count) { runHandler([&] { IdHTTP1Work(count); }); };
    ::DownloadFile(IdHTTP1, url, dosya, maxBytes, durability);
}

void TForm1::IdHTTP1WorkBegin(qint64 AWorkCountMax) {
    progress_.workBegin(AWorkCountMax);
}

void TForm1::IdHTTP1Work(qint64 AWorkCount) {
    progress_.work(AWorkCount);
}

void TForm1::IdHTTP1WorkEnd() {
    progress_.workEnd();
}

void TForm1::startProgram(const QString& path) {
    (void)platform::shellOpen(path);
}

qint32 TForm1::KillTask(const QString& exeFileName) {
    return update::KillTask(exeFileName);
}

void TForm1::DeleteDirectory(const QString& Name) {
    update::DeleteDirectory(*this, Name);
}

// ToolWindow

void TForm1::setStatusText(const QString& text) {
    Label4->setText(text);
}

void TForm1::setResultLabel(int number, const QString& text) {
    QLabel* l = number == 1 ? Label1 : number == 2 ? Label2 : Label3;
    l->setText(text);
    l->adjustSize();
}

void TForm1::setMemoText(const QString& text) {
    Memo1->setPlainText(text);
}

void TForm1::setProgressMaximum(qint32 maximum) {
    progressBar_.setMaximum(maximum);
    progressBar_.showOn(*ProgressBar);
}

void TForm1::setProgressPosition(qint32 position) {
    progressBar_.setPosition(position);
    progressBar_.showOn(*ProgressBar);
}

qint32 TForm1::progressPosition() const {
    return ProgressBar->value();
}

void TForm1::repaintProgress() {
    ProgressBar->repaint();
}

void TForm1::setProgressText(const QString& text) {
    Label27->setText(text);
}

QPushButton* TForm1::buttonOf(ToolButton button) const {
    switch (button) {
    case ToolButton::Button2:
        return Button2;
    case ToolButton::Button3:
        return Button3;
    case ToolButton::Button5:
        return Button5;
    case ToolButton::Button4:
        break;
    }
    return Button4;
}

void TForm1::setButtonEnabled(ToolButton button, bool enabled) {
    buttonOf(button)->setEnabled(enabled);
}

bool TForm1::isButtonEnabled(ToolButton button) const {
    return buttonOf(button)->isEnabled();
}

void TForm1::processMessages() {
    QCoreApplication::processEvents();
}

void TForm1::showMessageBox(const QString& text) {
    showBox(QMessageBox::NoIcon, text);
}
