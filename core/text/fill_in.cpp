/*
 * Builds the text in one left-to-right pass over the wording, so a value that itself contains {1}
 * goes in as it stands.
 */
#include "core/text/fill_in.h"

namespace mirn {

std::string FillIn(std::string_view wording, std::span<const std::string_view> values) {
  std::string filled;
  for (std::size_t i = 0; i < wording.size(); ++i) {
    // Just one digit from 1 to 9 counts: {0} and {10} are copied unchanged.
    if (wording[i] == '{' && i + 2 < wording.size() && wording[i + 2] == '}' &&
        wording[i + 1] >= '1' && wording[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(wording[i + 1] - '1');
      if (n < values.size()) filled += values[n];
      i += 2;
    } else {
      filled += wording[i];
    }
  }
  return filled;
}

std::string FillIn(std::string_view wording, std::initializer_list<std::string_view> values) {
  return FillIn(wording, std::span<const std::string_view>(values.begin(), values.size()));
}

}  // namespace mirn
