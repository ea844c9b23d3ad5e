#pragma once
// The sections and keys of the Tavlin settings file, in the order in which the template writes
// them. The import writes the same keys, stage by stage, in the same order.

#include <QString>

#include <array>

struct SettingsKey {
    const char* section;
    const char* key;
};

inline constexpr std::array<SettingsKey, 47> settingsLayout{{
    {"BAGLANTI", "LOCAL_IP"},
    {"BAGLANTI", "SUNUCU_IP"},
    {"BAGLANTI", "PC_TIPI"},
    {"BAGLANTI", "UYGULAMA_ADRES"},
    {"BAGLANTI", "DB_ADRES"},
    {"BAGLANTI", "RAPOR_ADRES"},
    {"BAGLANTI", "UPDATE_ADRES"},
    {"BAGLANTI", "KULLANICI"},
    {"INPOS", "SERI_NO"},
    {"INPOS", "PC_IP"},
    {"INPOS", "PORTU"},
    {"INPOS", "DURUM"},
    {"GENEL", "5LI"},
    {"GENEL", "3LU"},
    {"GENEL", "RAF1"},
    {"GENEL", "RAF2"},
    {"GENEL", "RAF3"},
    {"GENEL", "POS_YAZICI"},
    {"GENEL", "RAPOR_YAZICI"},
    {"GENEL", "FIS_DETAY_ONAY"},
    {"GENEL", "BARKOD_FIYAT"},
    {"GENEL", "BARKOD_TARIH"},
    {"GENEL", "BARKOD_FIRMA_ADI"},
    {"GENEL", "FIS_BASLIGI"},
    {"GENEL", "RAF_BARKODU_BASLIGI"},
    {"GENEL", "OSF"},
    {"GENEL", "EKRAN2"},
    {"GENEL", "INSTAGRAM_ADRES"},
    {"YAZDIRMA", "OTO_BASLA_ONAY"},
    {"YAZDIRMA", "5LI_ONAY"},
    {"YAZDIRMA", "3LU_ONAY"},
    {"YAZDIRMA", "RAF1_ONAY"},
    {"YAZDIRMA", "RAF2_ONAY"},
    {"YAZDIRMA", "RAF3_ONAY"},
    {"MENU", "SAYFA1"},
    {"MENU", "SAYFA2"},
    {"MENU", "SAYFA3"},
    {"MENU", "SAYFA4"},
    {"MENU", "SAYFA5"},
    {"MENU", "SAYFA6"},
    {"MENU", "SAYFA7"},
    {"MENU", "SAYFA8"},
    {"MENU", "SAYFA9"},
    {"MENU", "SAYFA10"},
    {"MENU", "SAYFA11"},
    {"YEDEKLEME_SAATLERI", "SAAT1"},
    {"YEDEKLEME_SAATLERI", "SAAT2"},
}};

// The name that the template looks for in the current folder.
inline QString settingsFileName() {
    return QStringLiteral("tvayarlar.ini");
}

// The file that the settings object is bound to: the program file with its extension (the
// text after the last "." of the file name, if any) replaced by ".ini".
QString settingsFilePathFor(const QString& programFilePath);
