/*
 * Checks what can be told about a source from its first bytes. One table runs ReadsAsItStands over
 * pairs of reading settings and a start, with a flag saying whether that start is the whole file.
 * A second test covers StreamedText, which gives an answer for an ASCII start even when more
 * follows.
 */
#include "core/read/source_as_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

// Whether the start of a file tells that it is read as its bytes stand,
// checked against what reading the whole file does.
TEST(ReadsAsItStands, TheStartTellsOnlyWhatTheWholeFileWouldShow) {
  // Eleven bytes: two for each of the four characters, then the comma, CR and LF. The first five,
  // used below, end just after the comma.
  const std::string cp932 = Sjis("東京,大阪\r\n");
  const std::string utf8 = "東京,大阪\r\n";
  const std::string ascii = "a,b\r\n";
  SourceReading plain;
  SourceReading cp932_forced;
  cp932_forced.encoding = EncodingChoice::kCp932;
  SourceReading heading;
  heading.heading = true;
  SourceReading join;
  join.join_quoted_lines = ReadingAnswer::kAsk;
  SourceReading utf8_kept;
  utf8_kept.bare_utf8 = ReadingAnswer::kNo;
  SourceReading utf16;
  utf16.encoding = EncodingChoice::kUtf16Le;

  struct Case {
    const char* what;
    // A reference, so the settings above must outlive the table.
    const SourceReading& reading;
    std::string head;
    bool whole;
    bool as_it_stands;
  };
  // The flag alone can turn the answer: two ASCII lines pass as a whole file but not as a start,
  // since later bytes could still be of either encoding. Bytes after the last line end do not
  // decide, so the cut-off CP932 line fails. In the UTF-16 mark the literal is split to keep the
  // letter a out of the hex escape, and the length 4 keeps the NUL.
  const std::vector<Case> cases = {
      {"CP932 text", plain, cp932 + ascii, false, true},
      {"CP932 after ASCII lines", plain, ascii + ascii + cp932, false, true},
      {"CP932 in the last line, cut off", plain, ascii + cp932.substr(0, 5), false, false},
      {"CP932, whole", plain, cp932, true, true},
      {"CP932 with a line end of CR only", plain, Sjis("東京\r") + "x", false, true},
      {"ASCII only, whole", plain, ascii + ascii, true, true},
      {"ASCII only, more follows", plain, ascii + ascii, false, false},
      {"valid UTF-8, whole", plain, utf8, true, false},
      {"valid UTF-8, more follows", plain, utf8 + utf8, false, false},
      {"UTF-8 then CP932", plain, utf8 + cp932, false, true},
      {"UTF-8 mark", plain, "\xEF\xBB\xBF" + ascii, true, false},
      {"UTF-16 mark", plain, std::string("\xFF\xFE" "a\0", 4), true, false},
      {"CP932 forced over a UTF-8 mark", cp932_forced, "\xEF\xBB\xBF" + utf8, false, true},
      {"UTF-8 kept as its bytes", utf8_kept, utf8, true, true},
      {"UTF-16 chosen", utf16, cp932, true, false},
      {"a heading kept apart", heading, cp932, true, false},
      {"lines that may be joined", join, cp932, true, false},
      {"no line end in the start", plain, Sjis("東京"), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsAsItStands(c.reading, c.head, c.whole), c.as_it_stands) << c.what;
  }
}

// A start of ASCII alone is converted as it stands for as long as it stays
// ASCII: the conversion is told to stop at a byte past ASCII.
TEST(StreamedText, AnAsciiStartGoesAsItStandsWhileItStaysAscii) {
  const SourceReading plain;
  const std::optional<SourceText> ascii = StreamedText(plain, "a,b\r\nc,d\r\n", false);
  // Stops the test here if empty, because the next line dereferences it.
  ASSERT_TRUE(ascii.has_value());
  EXPECT_EQ(*ascii, (SourceText{SourceEncoding::kCp932, 0, false, true}));
  const std::optional<SourceText> cp932 = StreamedText(plain, Sjis("東京\r\n"), false);
  ASSERT_TRUE(cp932.has_value());
  // The start already holds bytes past ASCII, so the text is streamed without the ASCII-only
  // condition.
  EXPECT_FALSE(cp932->ascii_only);
  SourceReading heading;
  heading.heading = true;
  // The same ASCII start as above; the heading setting alone leaves no answer.
  EXPECT_FALSE(StreamedText(heading, "a,b\r\nc,d\r\n", false).has_value());
}

}  // namespace
}  // namespace mirn
