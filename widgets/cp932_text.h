// The Qt boundary for texts: CP932 bytes of the core to QString for showing,
// and a typed QString back to CP932, through the core's one CP932 converter
// (the batch command uses the same), so that a typed 〜 (U+301C) and the
// CP932 form ～ (U+FF5E) both give 0x8160.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/cp932.h"

namespace mirn {

// Bytes that CP932 does not define (a trailing lead byte, say) are shown as
// U+FFFD; the bytes themselves are never changed by showing them.
QString FromCp932(std::string_view bytes);

// The CP932 bytes of `text`, or nothing when a character has no CP932 form:
// a name is refused then, never stored with a substitute.
std::optional<std::string> ToCp932(const QString& text);

// File names are the file system's bytes, kept as they are from the listing
// to the open. A name is shown as UTF-8, or as CP932 when it is not valid
// UTF-8 (a name from old media); a typed name is taken as UTF-8.
QString FromFileName(const std::string& name);
std::string ToFileName(const QString& name);

// A message in UTF-8 that may hold a file name in CP932: each piece that is
// not UTF-8 is shown as CP932.
QString FromMessageText(const std::string& text);

}  // namespace mirn
