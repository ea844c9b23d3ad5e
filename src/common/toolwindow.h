#pragma once
// What the tools may do to the main window. The real window implements it, and so does the
// recording fake of the tests; the tools know nothing else of the window.

#include "text.h"

#include <QString>
#include <QtGlobal>

enum class ToolButton { Button2, Button3, Button5, Button4 };

class ToolWindow {
  public:
    virtual ~ToolWindow() = default;

    virtual void setStatusText(const QString& text) = 0;              // Label4
    virtual void setResultLabel(int number, const QString& text) = 0; // Label1 .. Label3
    virtual void setMemoText(const QString& text) = 0;                // Memo1, whole text

    virtual void setProgressMaximum(qint32 maximum) = 0; // lowers the minimum when needed
    virtual void setProgressPosition(qint32 position) = 0;
    virtual qint32 progressPosition() const = 0; // clamped to the range
    virtual void repaintProgress() = 0;
    virtual void setProgressText(const QString& text) = 0; // Label27

    virtual void setButtonEnabled(ToolButton button, bool enabled) = 0;
    virtual bool isButtonEnabled(ToolButton button) const = 0;

    // Lets the window handle whatever input and painting is pending; clicks served here run
    // nested inside the calling tool.
    virtual void processMessages() = 0;

    // The plain modal box: the text, one OK button, the application title, no icon.
    virtual void showMessageBox(const Text& text) = 0;
};
