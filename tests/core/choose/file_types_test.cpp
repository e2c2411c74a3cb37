/*
 * Pins the table that turns a chooser mode, a conversion mode and a position in the type list into
 * a wildcard, along with the title for each chooser mode. The positions match the order in which
 * the chooser adds its types, so a change to one order must be made to the other.
 */
#include "core/choose/file_types.h"

#include <gtest/gtest.h>

#include "core/fields/conv_mode.h"

namespace mirn {
namespace {

// Comma or TAB mode changes one entry per list: index 0 for a source, index 1 for a destination.
// Two destination types may share a pattern, as 3 and 4 do, so a pattern can't be turned back into
// an index.
TEST(FileTypeWildcard, ByModeAndIndex) {
  struct Case {
    ChooserMode mode;
    ConvMode conv_mode;
    std::size_t index;
    // Without a value for an index past the end of the list: both lists have entries 0 to 5, so 6
    // gives nothing.
    std::optional<std::string> pattern;
  };
  const Case cases[] = {
      {ChooserMode::kSource, kCommaMode, 0, "*.csv"},
      {ChooserMode::kSource, kCommaMode, 1, "*.*"},
      {ChooserMode::kSource, kCommaMode, 2, "*.xlsx"},
      {ChooserMode::kSource, kCommaMode, 3, "*.ods"},
      {ChooserMode::kSource, kCommaMode, 4, "*.xls"},
      {ChooserMode::kSource, kCommaMode, 5, "*.vcf"},
      {ChooserMode::kSource, kCommaMode, 6, std::nullopt},
      {ChooserMode::kSource, kTabMode, 0, "*.txt"},
      {ChooserMode::kSource, kTabMode, 1, "*.*"},
      {ChooserMode::kSource, kTabMode, 2, "*.xlsx"},
      {ChooserMode::kDest, kCommaMode, 0, "*.mrs"},
      {ChooserMode::kDest, kCommaMode, 1, "*.csv"},
      {ChooserMode::kDest, kCommaMode, 2, "*.*"},
      {ChooserMode::kDest, kCommaMode, 3, "*.vcf"},
      {ChooserMode::kDest, kCommaMode, 4, "*.vcf"},
      {ChooserMode::kDest, kCommaMode, 5, "*.csv"},
      {ChooserMode::kDest, kCommaMode, 6, std::nullopt},
      {ChooserMode::kDest, kTabMode, 0, "*.mrs"},
      {ChooserMode::kDest, kTabMode, 1, "*.txt"},
      {ChooserMode::kDest, kTabMode, 2, "*.*"},
  };
  for (const Case& c : cases) {
    // The title is a C string, so it is wrapped in std::string before "+" can join text to it.
    SCOPED_TRACE(std::string(ChooserTitle(c.mode)) + " mode " +
                 std::to_string(static_cast<int>(c.conv_mode)) + " index " +
                 std::to_string(c.index));
    EXPECT_EQ(FileTypeWildcard(c.mode, c.conv_mode, c.index), c.pattern);
  }
}

TEST(ChooserTitle, OneTitlePerMode) {
  EXPECT_STREQ(ChooserTitle(ChooserMode::kSource), "変換元ファイル指定");
  EXPECT_STREQ(ChooserTitle(ChooserMode::kDest), "変換先ファイル指定");
}

}  // namespace
}  // namespace mirn
