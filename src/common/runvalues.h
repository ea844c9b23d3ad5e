#pragma once
// The text values that the tools share. They live as long as the process.

#include <QString>

struct RunValues {
    QString UpdateDir;  // current folder at window creation + its folders::update, separators
    QString OldTextDir; // current folder at window creation + its folders::oldText, separators
    QString RootUrl;    // update server root URL, ending in "/"
    QString BaseUrl;    // RootUrl + "2026/"
    QString ServerHost; // database server host, set by the import

    // Working values of the import; the first two are kept from one import to the next.
    QString ConnectionLine;
    QString DbUserName;
    QString DbPath;

    // The single server test: ServerHost names this computer exactly.
    bool isServerComputer() const { return ServerHost == QLatin1String("localhost"); }
};
