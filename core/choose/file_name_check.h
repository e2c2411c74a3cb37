// The file chooser's check of the name in its name box before OK.
#pragma once

#include <string_view>

namespace mirn {

inline constexpr const char* kBadFileNameMessage = "ファイル名が正しくありません．";

// A name is refused when it holds any of the bytes ";", ">", space, ",", "+"
// or "|". Everything else passes: "/" (the directory separator here, so a
// name with a directory path is accepted), "\", ":", ".", "*", "?", a
// double-byte asterisk or space. Names are the file system's bytes (UTF-8),
// in which those bytes never occur inside a multi-byte character.
bool IsAcceptedFileName(std::string_view name);

}  // namespace mirn
