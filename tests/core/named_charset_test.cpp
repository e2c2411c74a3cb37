/*
 * Checks Utf8FromCharset, which turns bytes of a charset given by name into UTF-8 and counts what
 * it could not read. An unreadable byte becomes U+FFFD and reading goes on, while a refused name
 * gives no text at all.
 */
#include "core/text/named_charset.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(Utf8FromCharset, ReadsWhatTheCLibraryKnows) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* charset;
    const char* utf8;
    std::size_t unreadable;
  };
  // Some literals are split before "a" because a hex escape takes in every hex digit that follows
  // it.
  const Case cases[] = {
      {"Latin-1", "Jos\xe9", "ISO-8859-1", "José", 0},
      {"any case", "Jos\xe9", "iso-8859-1", "José", 0},
      {"EUC-JP", "\xbb\xb3\xc5\xc4", "EUC-JP", "山田", 0},
      {"a byte of no character", "\xbb\xb3\xff" "a", "EUC-JP", "山\xEF\xBF\xBD" "a", 1},
      {"cut at the end", "a\xbb", "EUC-JP", "a\xEF\xBF\xBD", 1},
      {"stateful, closed", "\x1b$B;3\x1b(B", "ISO-2022-JP", "山", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Utf8Text> text = Utf8FromCharset(c.bytes, c.charset);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->utf8, c.utf8);
    EXPECT_EQ(text->unreadable, c.unreadable);
  }
}

TEST(Utf8FromCharset, RefusesNamesItDoesNotKnow) {
  for (const char* name : {"", "NO-SUCH-CHARSET", "UTF-8//TRANSLIT", "../../etc/x",
                           "A-NAME-FAR-LONGER-THAN-ANY-THE-REGISTRY-HOLDS"}) {
    EXPECT_FALSE(Utf8FromCharset("a", name)) << name;
  }
}

}  // namespace
}  // namespace mirn
