/*
 * Plain string operations without state: integers and doubles become padded or comma-grouped text,
 * and a short decimal prefix is read back as an int.
 */
#include "core/text/number_forms.h"

#include <cmath>
#include <string_view>

namespace mirn {

std::string FormatTwoDigits(std::int64_t n) {
  std::string text = std::to_string(n);
  // A negative number gets no zero: -5 stays "-5".
  if (n >= 0 && n < 10) text.insert(text.begin(), '0');
  return text;
}

std::string FormatRightAligned(std::int64_t n, int width) {
  std::string text = std::to_string(n);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string FormatGrouped(double value) {
  const double rounded = std::round(value);
  if (rounded == 0) return "";
  const bool negative = rounded < 0;
  std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
  std::string grouped;
  // The first group takes what is left over by threes: "1234567" has 7 digits, so first is 1 and
  // the result "1,234,567".
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  grouped.append(digits, 0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) {
    grouped.push_back(',');
    grouped.append(digits, i, 3);
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  return grouped;
}

int ParseLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here also keeps the next multiplication within int: value never passes 10,000,009.
    if (value > 1'000'000) break;  // far beyond any column or length we read
  }
  return value;
}

}  // namespace mirn
