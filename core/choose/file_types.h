// The file chooser's two modes and their titles, the texts of its file type
// list and the pattern each entry stands for. The chooser knows an entry only
// by its index; the launchers write the texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/convert/dest_kind.h"
#include "core/fields/conv_mode.h"

namespace mirn {

// What the chooser chooses: the source of a conversion or its destination.
enum class ChooserMode { kSource, kDest };

inline constexpr const char* kSourceChooserTitle = "変換元ファイル指定";
inline constexpr const char* kDestChooserTitle = "変換先ファイル指定";

// The title the chooser has in `mode`.
const char* ChooserTitle(ChooserMode mode);

inline constexpr const char* kDestFileType = "テキスト(*.mrs)";
inline constexpr const char* kAllFilesType = "全ファイル(*.*)";

// The source kinds beyond text, offered after the entries above in the
// source chooser, each with its pattern.
struct ExtraFileType {
  const char* text;
  const char* pattern;
};
inline constexpr ExtraFileType kExtraSourceTypes[] = {
    {"Excel ブック(*.xlsx)", "*.xlsx"},
    {"OpenDocument スプレッドシート(*.ods)", "*.ods"},
    {"Excel 97-2003 ブック(*.xls)", "*.xls"},
    {"vCard 連絡先(*.vcf)", "*.vcf"},
};

// The destination kinds beyond the design's layout, offered after the
// destination chooser's three entries, each with its pattern; the entry
// selected when the chooser closes is the kind written.
struct DestFileType {
  const char* text;
  const char* pattern;
  DestKind kind;
};
inline constexpr DestFileType kExtraDestTypes[] = {
    {"vCard (*.vcf)", "*.vcf", DestKind::kVcard30},
    {"vCard 2.1 Shift-JIS (*.vcf)", "*.vcf", DestKind::kVcard21},
    {"CSV UTF-8 (*.csv)", "*.csv", DestKind::kCsvUtf8},
};

// The kind the destination chooser's entry `index` stands for: the design's
// layout for its own three entries.
DestKind DestKindOfFileType(std::size_t index);

// "テキスト(*.csv)" for a comma source, "テキスト(*.txt)" for a TAB source.
const char* SourceFileType(ConvMode conv_mode);

// The pattern of type entry `index` for the chooser's `mode` and `conv_mode`:
//   source:       "*.csv" / "*.txt", "*.*", then those of kExtraSourceTypes
//   destination:  "*.mrs", "*.csv" / "*.txt", "*.*", then those of kExtraDestTypes
// Nothing for an index past those.
std::optional<std::string> FileTypeWildcard(ChooserMode mode, ConvMode conv_mode,
                                           std::size_t index);

}  // namespace mirn
