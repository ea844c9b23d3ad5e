/*
 * Test window that keeps each value set on it and appends one line per call to events. A test can
 * then check both the final state and the order of updates. filtered picks lines by prefix, and
 * processMessages can run a test hook with its call count.
 */
#include "recordingwindow.h"

void RecordingWindow::setStatusText(const QString& text) {
    status = text;
    // The event carries the text so order checks can see it; memo events below leave the text out.
    events << QStringLiteral("status ") + text;
}

void RecordingWindow::setResultLabel(int number, const QString& text) {
    labels[number] = text;
    // Example: setResultLabel(2, "ok") records "label2 ok".
    events << QStringLiteral("label%1 ").arg(number) + text;
}

void RecordingWindow::setMemoText(const QString& text) {
    memo = text;
    events << QStringLiteral("memo");
}

void RecordingWindow::setProgressMaximum(qint32 maximum) {
    progress.setMaximum(maximum);
    events << QStringLiteral("progress-max %1").arg(maximum);
}

void RecordingWindow::setProgressPosition(qint32 position) {
    progress.setPosition(position);
    events << QStringLiteral("progress-pos %1").arg(position);
}

qint32 RecordingWindow::progressPosition() const {
    return progress.position();
}

void RecordingWindow::repaintProgress() {
    events << QStringLiteral("repaint");
}

void RecordingWindow::setProgressText(const QString& text) {
    progressText = text;
    events << QStringLiteral("progress-text ") + text;
}

void RecordingWindow::setButtonEnabled(ToolButton button, bool on) {
    enabled[button] = on;
    // Indexed by the enum's value, so the order here has to follow ToolButton's: value 0 prints
    // Button2.
    static const char* names[] = {"Button2", "Button3", "Button5", "Button4"};
    events << QStringLiteral("%1 %2").arg(QLatin1String(names[static_cast<int>(button)]),
                                          on ? QLatin1String("enabled")
                                             : QLatin1String("disabled"));
}

bool RecordingWindow::isButtonEnabled(ToolButton button) const {
    return enabled.at(button);
}

void RecordingWindow::processMessages() {
    ++processMessagesCalls;
    events << QStringLiteral("messages");
    // The hook receives the running count, e.g. 3 on the third call, so a test can act on a chosen
    // pass.
    if (onProcessMessages)
        onProcessMessages(processMessagesCalls);
}

void RecordingWindow::showMessageBox(const Text& box) {
    // Only the text the box shows is kept, in both messageBoxes and events.
    const QString& text = box.shown();
    messageBoxes << text;
    events << QStringLiteral("box ") + text;
}

QStringList RecordingWindow::filtered(const QString& prefix) const {
    QStringList out;
    // Keeps the recorded order; an empty prefix returns every event.
    for (const QString& e : events)
        if (e.startsWith(prefix))
            out << e;
    return out;
}
