#pragma once
// A ToolWindow that records what the tools do to it, for tests that drive the tool code
// without the real window.

#include "common/progressbarmodel.h"
#include "common/toolwindow.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class RecordingWindow : public ToolWindow {
  public:
    void setStatusText(const QString& text) override;
    void setResultLabel(int number, const QString& text) override;
    void setMemoText(const QString& text) override;
    void setProgressMaximum(qint32 maximum) override;
    void setProgressPosition(qint32 position) override;
    qint32 progressPosition() const override;
    void repaintProgress() override;
    void setProgressText(const QString& text) override;
    void setButtonEnabled(ToolButton button, bool enabled) override;
    bool isButtonEnabled(ToolButton button) const override;
    void processMessages() override;
    void showMessageBox(const Text& text) override;

    // Every call in order, one line each, such as "status Tavlin İndiriliyor.." or
    // "progress-text % 0"; tests pick what they need with filtered().
    QStringList events;
    QStringList filtered(const QString& prefix) const;

    QString status;
    QString labels[4]; // [1] .. [3]
    QString memo;
    ProgressBarModel progress;
    QString progressText = QStringLiteral("0/0");
    QStringList messageBoxes;
    std::map<ToolButton, bool> enabled{{ToolButton::Button2, true},
                                       {ToolButton::Button3, false},
                                       {ToolButton::Button5, false},
                                       {ToolButton::Button4, false}};
    int processMessagesCalls = 0;

    // Runs inside processMessages(): stands for a click that the operator makes while a tool
    // waits for the window. Called with the number of the processMessages() call (from 1).
    std::function<void(int)> onProcessMessages;
};
