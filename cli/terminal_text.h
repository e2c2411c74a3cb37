// The batch command's boundary for texts: its command line and its output
// are UTF-8, the names in the settings file CP932. (The windows convert at
// the Qt boundary; the batch command has no Qt.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirn {

// The CP932 bytes of a UTF-8 text, or nothing when a character has no CP932
// form (or the text is not UTF-8): such a name matches no stored name.
std::optional<std::string> Cp932FromUtf8(std::string_view utf8);

// A CP932 text as UTF-8; bytes CP932 does not define are shown as U+FFFD.
std::string Utf8FromCp932(std::string_view cp932);

}  // namespace mirn
