#pragma once
// The one-value-per-line text files that older installations kept in the installation folder.

#include <array>

namespace legacyfiles {

inline constexpr const char* baglanti = "baglanti.txt";
inline constexpr const char* inpos = "inpos.txt";
inline constexpr const char* yazici = "yazici.txt";
inline constexpr const char* instagram = "instagram.txt";
inline constexpr const char* kagit = "kagit.txt";
inline constexpr const char* menu = "menu.txt";
inline constexpr const char* saat = "saat.txt";

// In the order in which the import reads them.
inline constexpr std::array<const char*, 7> all{baglanti, inpos, yazici, instagram,
                                                kagit,    menu,  saat};

} // namespace legacyfiles
