// The kinds of destination Mirn writes: the address book's layout of the
// design (the default, byte for byte as always), and beside it contact cards
// (vCard 3.0 in UTF-8, vCard 2.1 in Shift-JIS) and a UTF-8 CSV for
// spreadsheets. How each kind lays out a record is in core/write/.
#pragma once

#include <optional>
#include <string_view>

namespace mirn {

enum class DestKind {
  kMrs,      // every value in double quotes, joined by commas, CP932, CR LF
  kVcard30,  // vCard 3.0, UTF-8
  kVcard21,  // vCard 2.1, Shift-JIS, quoted-printable where needed
  kCsvUtf8,  // UTF-8 with a byte-order mark, a heading line of the item names
};

// The word of a kind on the batch command's line and in the settings file:
// "mrs", "vcard", "vcard21", "csv-utf8".
std::string_view DestKindWord(DestKind kind);
std::optional<DestKind> DestKindOfWord(std::string_view word);

// The kind's name as the windows show it (UTF-8): "宛名ファイル", "vCard 3.0",
// "vCard 2.1 (Shift-JIS)", "CSV UTF-8".
std::string_view DestKindName(DestKind kind);

}  // namespace mirn
