#pragma once
// Builds the real main window for offscreen tests, with its message boxes recorded.

#include "app/tform1.h"

#include <QStringList>
#include <memory>
#include <string>

// An Argon2id hash made with the smallest cost, so that tests stay quick; the gate reads the
// cost from the hash itself.
std::string quickAccessHash(const std::string& code);

struct RecordedBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    bool windowShown; // the main window was on the screen when the box came
};

struct WindowFixture {
    explicit WindowFixture(StartupConfig startup, const QString& programFilePath = QString());
    RunValues values;
    std::vector<RecordedBox> boxes;
    std::unique_ptr<TForm1> form;
    QStringList boxTexts() const;
};

StartupConfig startupWithCode(const std::string& code);
