/*
 * Maps the position of a file type entry to its pattern or destination kind. The fixed entries
 * come first and the extra-type tables follow, so the launchers must fill the list in this same
 * order.
 */
#include "core/choose/file_types.h"

#include <iterator>

#include "core/fields/conv_mode.h"

namespace mirn {

const char* SourceFileType(ConvMode conv_mode) {
  return conv_mode == kTabMode ? "テキスト(*.txt)" : "テキスト(*.csv)";
}

const char* ChooserTitle(ChooserMode mode) {
  return mode == ChooserMode::kSource ? kSourceChooserTitle : kDestChooserTitle;
}

std::optional<std::string> FileTypeWildcard(ChooserMode mode, ConvMode conv_mode,
                                           std::size_t index) {
  const std::string source_pattern = conv_mode == kTabMode ? "*.txt" : "*.csv";
  if (mode == ChooserMode::kSource) {
    switch (index) {
      case 0: return source_pattern;
      case 1: return "*.*";
      default:
        // Indexes 0 and 1 have returned already, so the subtraction cannot wrap: index 2 gives
        // "*.xlsx", and index 6 is past the four extras and gives nothing.
        if (index - 2 < std::size(kExtraSourceTypes)) return kExtraSourceTypes[index - 2].pattern;
        return std::nullopt;
    }
  }
  switch (index) {
    case 0: return "*.mrs";
    case 1: return source_pattern;
    case 2: return "*.*";
    default:
      if (index - 3 < std::size(kExtraDestTypes)) return kExtraDestTypes[index - 3].pattern;
      return std::nullopt;
  }
}

DestKind DestKindOfFileType(std::size_t index) {
  // Index 4 is extra entry 1, hence kVcard21; an index past the table falls back to kMrs.
  if (index < 3 || index - 3 >= std::size(kExtraDestTypes)) return DestKind::kMrs;
  return kExtraDestTypes[index - 3].kind;
}

}  // namespace mirn
