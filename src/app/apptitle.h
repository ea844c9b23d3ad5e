#pragma once

#include <QString>

// The caption of every message box: the program file's name without folder and extension,
// every character after the first in lower case.
QString applicationTitle(const QString& programFilePath);
