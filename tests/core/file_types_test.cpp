/*
 * Checks which file pattern belongs to a position in a chooser's type list. Caption and conversion
 * mode together pick the list, and the zero-based index picks the pattern in it. One table holds
 * all the cases, and nothing carries over from row to row.
 */
#include "core/choose/file_types.h"

#include <gtest/gtest.h>

#include "core/convert/shared_data.h"

namespace mirn {
namespace {

TEST(FileTypeWildcard, ByModeAndIndex) {
  struct Case {
    const char* caption;
    ConvMode conv_mode;
    std::size_t index;
    // Empty when the index lies past the end of the list: a comma mode source has six patterns, so
    // index 6 gives nothing.
    std::optional<std::string> pattern;
  };
  const Case cases[] = {
      {kSourceChooserTitle, kCommaMode, 0, "*.csv"},
      {kSourceChooserTitle, kCommaMode, 1, "*.*"},
      {kSourceChooserTitle, kCommaMode, 2, "*.xlsx"},
      {kSourceChooserTitle, kCommaMode, 3, "*.ods"},
      {kSourceChooserTitle, kCommaMode, 4, "*.xls"},
      {kSourceChooserTitle, kCommaMode, 5, "*.vcf"},
      {kSourceChooserTitle, kCommaMode, 6, std::nullopt},
      {kSourceChooserTitle, kTabMode, 0, "*.txt"},
      {kSourceChooserTitle, kTabMode, 1, "*.*"},
      {kSourceChooserTitle, kTabMode, 2, "*.xlsx"},
      {kDestChooserTitle, kCommaMode, 0, "*.mrs"},
      {kDestChooserTitle, kCommaMode, 1, "*.csv"},
      {kDestChooserTitle, kCommaMode, 2, "*.*"},
      {kDestChooserTitle, kCommaMode, 3, std::nullopt},
      {kDestChooserTitle, kTabMode, 0, "*.mrs"},
      {kDestChooserTitle, kTabMode, 1, "*.txt"},
      {kDestChooserTitle, kTabMode, 2, "*.*"},
      // Any caption but the source title is a destination chooser.
      {"", kCommaMode, 0, "*.mrs"},
      {"変換元ファイル指定 ", kTabMode, 1, "*.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " mode " + std::to_string(static_cast<int>(c.conv_mode)) + " index " +
                 std::to_string(c.index));
    // The caption must match exactly. With a trailing blank, TAB mode index 1 gives "*.txt", the
    // destination's answer, where the source title gives "*.*".
    EXPECT_EQ(FileTypeWildcard(c.caption, c.conv_mode, c.index), c.pattern);
  }
}

}  // namespace
}  // namespace mirn
