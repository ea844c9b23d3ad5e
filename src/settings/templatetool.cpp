#include "templatetool.h"

#include "common/guarded.h"
#include "platform/fileinfo.h"
#include "settingslayout.h"

void runTemplateTool(ToolWindow& window, std::unique_ptr<IniFile>& FIni,
                     const QString& programFilePath) {
    runGuarded(
        [&] {
            const QString iniPath = settingsFilePathFor(programFilePath);
            FIni.reset();
            FIni = std::make_unique<IniFile>(iniPath);
            if (platform::fileExists(platform::currentFolder() + platform::sep() +
                                     settingsFileName()))
                return;
            // Started from another folder, the test above looks elsewhere than the writes go:
            // a filled settings file beside the program must not be blanked.
            if (platform::fileExists(iniPath))
                return;
            for (const SettingsKey& k : settingsLayout)
                FIni->WriteString(QLatin1String(k.section), QLatin1String(k.key), QString());
        },
        [&] { window.setButtonEnabled(ToolButton::Button3, true); });
}
