// Whole-file comparisons: where two byte strings part, told as the first
// differing offset and both sides around it (in hex, and as escaped text),
// instead of two screens of bytes or nothing at all.
//   EXPECT_SAME_BYTES(ReadBytes(out), expected);   // GoogleTest
//   QVERIFY_SAME_BYTES(ReadBytes(out), expected);  // Qt Test
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace mirn::testing {

// Bytes shown on each side of the first difference.
inline constexpr std::size_t kBytesAround = 8;

// `bytes` from `from` to `to` (clipped to its end), as hex and as escaped
// text, with the byte at `at` (or the end, when `at` is past it) in brackets.
inline std::string ByteWindow(std::string_view bytes, std::size_t from, std::size_t to,
                              std::size_t at) {
  std::string hex, text;
  char buffer[8];
  for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    std::snprintf(buffer, sizeof buffer, i == at ? "[%02x]" : "%02x", byte);
    if (!hex.empty()) hex += ' ';
    hex += buffer;
    std::string shown;
    if (byte == '\r') {
      shown = "\\r";
    } else if (byte == '\n') {
      shown = "\\n";
    } else if (byte == '\\' || byte == '"') {
      shown = std::string("\\") + static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown = std::string(1, static_cast<char>(byte));
    } else {
      std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
      shown = buffer;
    }
    text += i == at ? "[" + shown + "]" : shown;
  }
  if (at >= bytes.size()) {
    if (!hex.empty()) hex += ' ';
    hex += "[end]";
    text += "[end]";
  }
  return hex + "  \"" + text + "\"";
}

// Empty when the two are the same; otherwise where they first differ.
inline std::string ByteDifference(std::string_view actual, std::string_view expected) {
  if (actual == expected) return {};
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > kBytesAround ? at - kBytesAround : 0;
  const std::size_t to = at + kBytesAround + 1;
  return "bytes differ from offset " + std::to_string(at) + " (actual " +
         std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size()) +
         " bytes)\n  actual   from " + std::to_string(from) + ": " +
         ByteWindow(actual, from, to, at) + "\n  expected from " + std::to_string(from) + ": " +
         ByteWindow(expected, from, to, at);
}

}  // namespace mirn::testing

// The macros name the framework's own check, so each needs that framework's
// header before its use.
#define EXPECT_SAME_BYTES(actual, expected)                                    \
  do {                                                                         \
    const std::string mirn_difference =                                        \
        ::mirn::testing::ByteDifference((actual), (expected));                 \
    EXPECT_TRUE(mirn_difference.empty()) << mirn_difference;                   \
  } while (false)

#define QVERIFY_SAME_BYTES(actual, expected)                                   \
  do {                                                                         \
    const std::string mirn_difference =                                        \
        ::mirn::testing::ByteDifference((actual), (expected));                 \
    QVERIFY2(mirn_difference.empty(), mirn_difference.c_str());                \
  } while (false)
