// A text of some 40 MB for the joins of a large text, which several cores
// take in parts: kinds of record over and over, each after a field of 0 to
// 22 bytes, so that the parts begin anywhere in them, and now and then a
// character CP932 cannot hold placed at a kind's 'M'.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/read/source_decode.h"

namespace mirn::testing {

// One kind of record, what joining makes of it and how many records it joins.
struct JoinKind {
  std::string_view text, expected;
  std::size_t joined;
};

struct LargeJoinText {
  std::string text, expected;
  std::size_t joined = 0;
  std::vector<Substitution> marks;
};

inline LargeJoinText MakeLargeJoinText(std::span<const JoinKind> kinds) {
  LargeJoinText large;
  for (std::size_t n = 0; large.text.size() < (std::size_t{40} << 20); ++n) {
    const JoinKind& kind = kinds[n % kinds.size()];
    const std::string pad(n % 23, 'v');
    large.text += pad + ",";
    large.expected += pad + ",";
    const std::size_t mark = kind.text.find('M');
    if (mark != std::string_view::npos && n % 100003 == 7) {
      large.marks.push_back({large.text.size() + mark, U'\U0001F600'});
    }
    large.text += kind.text;
    large.expected += kind.expected;
    large.joined += kind.joined;
  }
  return large;
}

// The joined bytes are those expected, and every mark still points at its 'M'.
inline void ExpectJoinedAsExpected(const ByteBuffer& joined, const LargeJoinText& large,
                                   const std::vector<Substitution>& marks) {
  const std::string_view got(joined.data(), joined.size());
  ASSERT_EQ(got.size(), large.expected.size());
  const auto differ = std::mismatch(got.begin(), got.end(), large.expected.begin());
  EXPECT_TRUE(differ.first == got.end()) << "first difference at " << differ.first - got.begin();
  for (const Substitution& mark : marks) EXPECT_EQ(got[mark.offset], 'M') << mark.offset;
}

}  // namespace mirn::testing
