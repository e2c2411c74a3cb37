/*
 * Compares the whole message ByteDifference builds with the text expected, so offsets, lengths,
 * hex, escapes and brackets are all pinned down. A table of short pairs covers the edges of the
 * strings, and one long pair shows that the message stays short.
 */
#include "tests/support/byte_difference.h"

#include <gtest/gtest.h>

namespace mirn::testing {
namespace {

TEST(ByteDifference, TellsTheFirstDifferingOffsetAndBothSidesAroundIt) {
  struct Case {
    const char* name;
    std::string actual;
    std::string expected;
    std::string told;
  };
  // Two records of 9 bytes. In the "far in" case the digit of the second differs at 9 + 5 = 14, so
  // the window starts at 14 - 8 = 6 and its end, 23, is clipped to 18.
  const std::string records = "\"a\",\"1\"\r\n\"b\",\"2\"\r\n";  // 18 bytes
  // When one string is the start of the other, they part at the shorter one's length, and that
  // side shows [end]. The NUL case gives its length, 3, since a plain literal would stop at the
  // NUL.
  const Case cases[] = {
      {"the same", records, records, ""},
      {"both empty", "", "", ""},
      {"the first byte", "x", "y",
       "bytes differ from offset 0 (actual 1 bytes, expected 1 bytes)\n"
       "  actual   from 0: [78]  \"[x]\"\n"
       "  expected from 0: [79]  \"[y]\""},
      {"far in: eight bytes either side", "\"a\",\"1\"\r\n\"b\",\"3\"\r\n", records,
       "bytes differ from offset 14 (actual 18 bytes, expected 18 bytes)\n"
       "  actual   from 6: 22 0d 0a 22 62 22 2c 22 [33] 22 0d 0a  "
       "\"\\\"\\r\\n\\\"b\\\",\\\"[3]\\\"\\r\\n\"\n"
       "  expected from 6: 22 0d 0a 22 62 22 2c 22 [32] 22 0d 0a  "
       "\"\\\"\\r\\n\\\"b\\\",\\\"[2]\\\"\\r\\n\""},
      {"the actual bytes end early", "ab", "abc",
       "bytes differ from offset 2 (actual 2 bytes, expected 3 bytes)\n"
       "  actual   from 0: 61 62 [end]  \"ab[end]\"\n"
       "  expected from 0: 61 62 [63]  \"ab[c]\""},
      {"the actual bytes go on", "abc\r\n", "abc",
       "bytes differ from offset 3 (actual 5 bytes, expected 3 bytes)\n"
       "  actual   from 0: 61 62 63 [0d] 0a  \"abc[\\r]\\n\"\n"
       "  expected from 0: 61 62 63 [end]  \"abc[end]\""},
      {"CP932 bytes and a NUL in hex", std::string("\x93\x8C\0", 3), "\x93\x8B",
       "bytes differ from offset 1 (actual 3 bytes, expected 2 bytes)\n"
       "  actual   from 0: 93 [8c] 00  \"\\x93[\\x8c]\\x00\"\n"
       "  expected from 0: 93 [8b]  \"\\x93[\\x8b]\""},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, as the loop goes on to the remaining ones.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByteDifference(c.actual, c.expected), c.told);
  }
}

TEST(ByteDifference, ALongRunOfEqualBytesIsNotShown) {
  // The window runs from 100000 - 8 = 99992 up to, but not including, 100009: 17 bytes out of
  // 200001.
  const std::string same(100000, 'x');
  const std::string told = ByteDifference(same + "1" + same, same + "2" + same);
  EXPECT_EQ(told,
            "bytes differ from offset 100000 (actual 200001 bytes, expected 200001 bytes)\n"
            "  actual   from 99992: 78 78 78 78 78 78 78 78 [31] 78 78 78 78 78 78 78 78  "
            "\"xxxxxxxx[1]xxxxxxxx\"\n"
            "  expected from 99992: 78 78 78 78 78 78 78 78 [32] 78 78 78 78 78 78 78 78  "
            "\"xxxxxxxx[2]xxxxxxxx\"");
}

}  // namespace
}  // namespace mirn::testing
