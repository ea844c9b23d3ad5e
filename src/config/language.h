#pragma once
// The language every program speaks: [ui] language of the configuration file, or else the
// system's user-interface language.

#include "platform/uilanguage.h"

#include <QString>

// A configuration file that cannot be read leaves the choice to the system; the program
// reports that file's fault later, in the language chosen here.
platform::Language chosenLanguage(const QString& configPath);

// Installs the program's catalogue and Qt's own for the language (English needs none, and
// takes out any installed before).
void installLanguage(platform::Language language);

QString languageCode(platform::Language language);
