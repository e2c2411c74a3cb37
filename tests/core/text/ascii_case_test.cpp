#include "core/text/ascii_case.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(FoldAscii, OnlyTheAsciiCapitalsFold) {
  struct Case {
    char byte;
    char folded;
  };
  const Case cases[] = {
      {'A', 'a'},   {'M', 'm'},   {'Z', 'z'},
      {'@', '@'},   {'[', '['},                    // the bytes either side of A-Z
      {'a', 'a'},   {'z', 'z'},   {'0', '0'},   {'.', '.'},
      {'\x82', '\x82'}, {'\xC1', '\xC1'},          // a lead byte; a half-width katakana
      {'\0', '\0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldAscii(c.byte), c.folded) << "byte " << static_cast<int>(c.byte & 0xFF);
  }
  // Every byte outside A-Z is left as it is.
  int changed = 0;
  for (int b = 0; b < 256; ++b) changed += FoldAscii(static_cast<char>(b)) != static_cast<char>(b);
  EXPECT_EQ(changed, 26);
}

}  // namespace
}  // namespace mirn
