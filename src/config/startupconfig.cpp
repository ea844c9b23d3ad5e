/*
 * Builds the window's starting configuration and maps its [http] values onto HttpSettings.
 */
#include "startupconfig.h"

#include "common/failure.h"
#include "net/proxyserver.h"

StartupConfig readStartupConfig(const QString& programFilePath) {
    StartupConfig s;
    s.path = configPathBeside(programFilePath);
    s.warning = configPermissionWarning(s.path);
    // The path and permission warning are set first, so they are filled even when loading fails; a
    // Failure leaves config default-built and puts its text in error.
    try {
        s.config = loadConfig(s.path);
    } catch (const Failure& f) {
        s.error =
            Text::translate("Config", "The configuration file could not be read: %1").arg(f.text());
    }
    return s;
}

HttpSettings httpSettingsOf(const AppConfig& config) {
    HttpSettings http;
    // Whole seconds from the file become durations; the proxy text goes through proxySettingOf.
    http.connectTimeout = std::chrono::seconds(config.connectTimeoutS);
    http.readTimeout = std::chrono::seconds(config.readTimeoutS);
    http.maxBodyBytes = config.maxBodyBytes;
    http.lowSpeedBytes = config.lowSpeedBytes;
    http.lowSpeedTime = std::chrono::seconds(config.lowSpeedTimeS);
    http.caFile = config.caFile;
    http.proxy = proxySettingOf(config.proxy);
    return http;
}
