// What the tools do to the main window (ToolWindow), on its controls.

#include "tform1.h"

#include "log/runlog.h"

#include <QCoreApplication>

// Label4 is the widget that carries the status line.
void TForm1::setStatusText(const QString& text) {
    Label4->setText(text);
}

// Any number other than 1 or 2 writes Label3; adjustSize then resizes the label to fit its new
// text.
void TForm1::setResultLabel(int number, const QString& text) {
    QLabel* l = number == 1 ? Label1 : number == 2 ? Label2 : Label3;
    l->setText(text);
    l->adjustSize();
}

void TForm1::setMemoText(const QString& text) {
    Memo1->setPlainText(text);
}

// The value is set on progressBar_ first and then pushed to the ProgressBar widget with showOn;
// setProgressPosition keeps the same order.
void TForm1::setProgressMaximum(qint32 maximum) {
    progressBar_.setMaximum(maximum);
    progressBar_.showOn(*ProgressBar);
}

void TForm1::setProgressPosition(qint32 position) {
    progressBar_.setPosition(position);
    progressBar_.showOn(*ProgressBar);
}

// Reads the widget rather than progressBar_, so it reports what showOn last put on screen.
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
    // Button4 is also the fallback after the switch, so a value outside the enumeration still
    // yields a button.
    return Button4;
}

void TForm1::setButtonEnabled(ToolButton button, bool enabled) {
    buttonOf(button)->setEnabled(enabled);
}

bool TForm1::isButtonEnabled(ToolButton button) const {
    return buttonOf(button)->isEnabled();
}

// Runs pending events so the window can repaint while a long tool step holds the thread.
void TForm1::processMessages() {
    QCoreApplication::processEvents();
}

// The run log always gets the English form, while the box shows the displayed form with no icon.
void TForm1::showMessageBox(const Text& text) {
    runlog::event(QStringLiteral("message: ") + text.english());
    showBox(QMessageBox::NoIcon, text.shown());
}
