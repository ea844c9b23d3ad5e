#pragma once
// The folders that the program keeps in the Tavlin installation folder, by name.

#include <QString>

namespace folders {

// The installation run's working folder (UpdateDir).
inline constexpr QLatin1String update("update");
// The report templates, unpacked from report.rar.
inline constexpr QLatin1String report("report");
// The archived legacy text files (OldTextDir).
inline constexpr QLatin1String oldText("eskitxt");

} // namespace folders
