// The main window's controls under their designer names, laid out as the original form had
// them, and the clicks wired to the handlers.

#include "tform1.h"

namespace {

// Parented widgets are deleted by Qt along with their parent, so the raw pointers need no owner.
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
    // The window background takes the button colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    // A height of 529 leaves room for Panel1, which starts at 103 and is 418 high, ending at 521.
    resize(259, 529);

    // The gate is built first, then the panel; the tab order and connections below need every
    // control to exist.
    buildGate();
    buildPanel();

    // Focus moves from Button1 to Edit1 and on into Panel1; inside the panel the tools follow from
    // top to bottom.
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
    // Lets eventFilter see Edit1's key presses, so Return or Enter opens the gate.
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
    // Panel1 starts just under Label3, which ends at 97.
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
    // Memo1 is disabled, so it shows text but takes no input.
    Memo1->setEnabled(false);
    // Of the tools, only Button2 starts enabled.
    for (QPushButton* b : {Button3, Button5, Button4})
        b->setEnabled(false);
}

// A close that waited for the tool is carried out once the click, its failure shown, is over.
void TForm1::connectClick(QPushButton* button, void (TForm1::*handler)()) {
    // The window is the context object, so the connection ends when the window is destroyed.
    connect(button, &QPushButton::clicked, this, [this, handler] {
        runHandler([this, handler] { (this->*handler)(); });
        // runHandler has already taken any failure, so this line is always reached.
        closeWhenToolsEnd();
    });
}
