/*
 * Chooses the program's language from the configuration or the system and installs the matching Qt
 * translators. chosenLanguage accepts only "tr" and "en"; installLanguage keeps its translators in
 * a static array so that each call takes out those of the call before.
 */
#include "language.h"

#include "appconfig.h"
#include "common/failure.h"

#include <QCoreApplication>
#include <QTranslator>

#include <array>
#include <memory>

platform::Language chosenLanguage(const QString& configPath) {
    try {
        // Any Failure from loading falls through to the system language, and so does any other
        // value.
        const QString configured = loadConfig(configPath).language;
        if (configured == QLatin1String("tr"))
            return platform::Language::Turkish;
        if (configured == QLatin1String("en"))
            return platform::Language::English;
    } catch (const Failure&) {
    }
    return platform::systemLanguage();
}

void installLanguage(platform::Language language) {
    // The programs' catalogues are built into them as resources (see cmake/translations.cmake).
    static std::array<std::unique_ptr<QTranslator>, 2> installed;
    for (auto& t : installed) {
        // QCoreApplication keeps only a pointer, so each translator is taken out before it is
        // freed.
        if (t)
            QCoreApplication::removeTranslator(t.get());
        t.reset();
    }
    if (language != platform::Language::Turkish)
        return;
    const std::array<const char*, 2> catalogues{":/i18n/tvayarlar_tr.qm", ":/i18n/qtbase_tr.qm"};
    for (size_t i = 0; i < catalogues.size(); ++i) {
        auto t = std::make_unique<QTranslator>();
        // A catalogue that fails to load or install is dropped and its slot stays empty; the other
        // is still tried.
        if (t->load(QString::fromLatin1(catalogues[i])) &&
            QCoreApplication::installTranslator(t.get()))
            installed[i] = std::move(t);
    }
}

QString languageCode(platform::Language language) {
    return language == platform::Language::Turkish ? QStringLiteral("tr") : QStringLiteral("en");
}
