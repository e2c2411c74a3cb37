/*
 * Matches the three fixed names first, then a decimal number after either directory prefix; only
 * the text is looked at, never whether the descriptor is open.
 */
#include "core/platform/stream_names.h"

namespace mirn {
namespace {

// The digits after `prefix`, as a descriptor number.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  // Nine digits reach at most 999999999, which fits a 32-bit int, so n cannot overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<int> StreamDescriptor(std::string_view name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  if (const auto n = NumberAfter(name, "/dev/fd/")) return n;
  return NumberAfter(name, "/proc/self/fd/");
}

}  // namespace mirn
