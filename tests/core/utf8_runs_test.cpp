#include "core/text/utf8_runs.h"

#include <gtest/gtest.h>

#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

TEST(IsValidUtf8, TellsLinuxNamesFromCp932Names) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"meibo.csv", true},
      {"名簿 2024.csv", true},
      {"\xF0\x9F\x98\x80", true},         // U+1F600, four bytes
      {Sjis("名簿.csv"), false},           // a CP932 name from old media
      {Sjis("ﾒｲﾎﾞ.csv"), false},           // single-byte katakana
      {"\xC0\xAF", false},                 // overlong "/"
      {"\xE0\x80\xAF", false},             // overlong, three bytes
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"\xE5\x90", false},                 // cut short at the end
      {std::string(13, 'a') + "\xC0\xAF" + std::string(9, 'b'), false},  // after a long ASCII run
      {std::string(16, 'a') + "名簿" + std::string(7, 'b'), true},
      {std::string(23, 'a') + "\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(SplitUtf8Runs, SeparatesACp932NameInsideAUtf8Message) {
  const std::string name = Sjis("表示.csv");  // 表 is 0x95 0x5C: its second byte is "\"
  const std::string text = "ファイルが開けません．" + name;
  const std::vector<TextRun> runs = SplitUtf8Runs(text);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].utf8);
  EXPECT_EQ(runs[0].bytes, "ファイルが開けません．");
  EXPECT_FALSE(runs[1].utf8);
  EXPECT_EQ(runs[1].bytes, Sjis("表示"));
  EXPECT_TRUE(runs[2].utf8);
  EXPECT_EQ(runs[2].bytes, ".csv");
  std::string joined;
  for (const TextRun& run : runs) joined += run.bytes;
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace mirn
