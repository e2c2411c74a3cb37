// The program's name where files are named after it.
#pragma once

namespace mirn {

// Base name of the help file "Mirn.hlp" and of the settings file "Mirn.ini",
// and the section of every key in the settings file.
inline constexpr const char* kHelpBaseName = "Mirn";
inline constexpr const char* kIniSection = "Mirn";

}  // namespace mirn
