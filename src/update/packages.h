#pragma once
// The update packages on the server and what the run installs from each of them. The run, the
// update-set builder and the tests all take the names from here.

#include <array>

namespace packages {

// The packages lie in this folder below the server's root URL; the logo lies at the root.
inline constexpr const char* releaseFolder = "2026/";
inline constexpr const char* logo = "logo1024.png";

inline constexpr const char* tavlin = "tavlin.rar";
inline constexpr const char* mobil = "mobil.rar";
inline constexpr const char* report = "report.rar";
inline constexpr const char* yazdir = "yazdir.rar";
inline constexpr const char* dll = "dll.rar";
inline constexpr std::array<const char*, 5> all{tavlin, mobil, report, yazdir, dll};

// The programs, each at the root of its package.
inline constexpr const char* tavlinProgram = "tavlin.exe"; // in tavlin.rar
inline constexpr const char* mobilProgram = "mobil.exe";   // in mobil.rar
inline constexpr const char* backupProgram = "tvbck.exe";  // in mobil.rar
inline constexpr const char* yazdirProgram = "yazdir.exe"; // in yazdir.rar

// The libraries at the root of dll.rar, in the order in which they are installed.
inline constexpr std::array<const char*, 10> libraries{
    "fbclient.dll", "gds32.dll",      "libcrypto-1_1.dll", "libeay32.dll", "libmysql.dll",
    "libssh2.dll",  "libssl-1_1.dll", "midas.dll",         "ssleay.dll",   "ssleay32.dll"};

} // namespace packages
