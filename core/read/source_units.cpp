/*
 * Picks TAB or comma in one pass over the first line, a tie giving the comma.
 */
#include "core/read/source_units.h"

#include <algorithm>

namespace mirn {

std::optional<char> SheetCommaSeparatorOf(std::string_view head, std::size_t from, bool whole,
                                          const SourceUnits& units) {
  std::size_t tabs = 0;
  std::size_t commas = 0;
  bool quoted = false;
  // `i` never passes head.size(), so the subtraction cannot wrap; an odd last byte of UTF-16 stays
  // unread.
  for (std::size_t i = std::min(from, head.size()); head.size() - i >= units.size();
       i += units.size()) {
    const char32_t c = units.At(head.data() + i);
    // Tested before the quote state, so a line end inside quotes ends the count too.
    if (c == '\r' || c == '\n') return tabs > commas ? '\t' : ',';
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\t') ++tabs;
    if (c == ',') ++commas;
  }
  if (!whole) return std::nullopt;
  return tabs > commas ? '\t' : ',';
}

}  // namespace mirn
