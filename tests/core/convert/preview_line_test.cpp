/*
 * Checks the quoted line that previews a record, first against literal expectations and then
 * against the bytes the file writer produces. The literal cases pass a record, a separator and
 * source column numbers to BuildPreviewLine, then look at the line, each value's place in it and
 * its missing flag. The later tests get their columns from item texts through PlanFromItems, the
 * same items that WriteDestFile is given.
 */
#include "core/convert/column_plan.h"
#include "core/convert/preview_line.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/convert/shared_data.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;

// Columns count from 1, and missing runs parallel to columns, one flag for each value in the line.
struct Case {
  const char* record;
  char separator;
  std::vector<std::size_t> columns;
  const char* line;
  std::vector<bool> missing;
};

TEST(PreviewLineTest, LinesAndMissingValues) {
  const Case cases[] = {
      {"a,b,c", ',', {1, 2, 3}, R"("a","b","c")", {false, false, false}},
      {"a,b,c", ',', {3, 1}, R"("c","a")", {false, false}},
      // Short of columns 4 and 5; column 3 is the empty field after the last
      // one, and "--" (0) is empty by choice: neither is missing.
      {"a,b", ',', {1, 3, 0, 4, 5}, R"("a","","","","")", {false, false, false, true, true}},
      {"a,b,", ',', {3}, R"("")", {false}},
      // The comma rules: quotes dropped, a doubled quote kept doubled.
      {"\"x, y\",\"say \"\"hi\"\"\"", ',', {1, 2}, R"("x, y","say ""hi""")", {false, false}},
      {"a\tb\t", '\t', {1, 2, 3}, R"("a","b","")", {false, false, false}},
      {"", ',', {1, 2}, R"("","")", {false, true}},
      {"a", ',', {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const PreviewLine preview = BuildPreviewLine(c.record, c.separator, c.columns);
    EXPECT_EQ(preview.line, c.line);
    // Ends the test on a mismatch, because the loop below indexes values by the size of missing.
    ASSERT_EQ(preview.values.size(), c.missing.size());
    for (std::size_t j = 0; j < c.missing.size(); ++j) {
      EXPECT_EQ(preview.values[j].missing, c.missing[j]) << j;
      // begin and length cover the text between the quotes: in "a","" the second value has begin 5
      // and length 0, with its quotes at 4 and 5.
      EXPECT_EQ(preview.line[preview.values[j].begin - 1], '"');
      EXPECT_EQ(preview.line[preview.values[j].begin + preview.values[j].length], '"');
    }
  }
}

TEST(PreviewLineTest, NoteNamesEachMissingColumnOnce) {
  EXPECT_EQ(PreviewNote(BuildPreviewLine("a,b", ',', {1, 2})), "");
  // Column 5 is asked for twice and before 4, yet the note lists each once, in ascending order.
  EXPECT_EQ(PreviewNote(BuildPreviewLine("a,b", ',', {5, 3, 4, 5, 0})),
            "このレコードには 4, 5 列目がありません（空の値になります）");
}

TEST(PreviewLineTest, ThePreviewTakesTheWritersColumns) {
  VectorTextList items({DestItemText("a", 3, "x"), UnassignedItemText("b"),
                        DestItemText("c", 0, ""), std::string(kEndMarker)});
  // An unassigned item keeps its place as column 0, and the end marker adds no column.
  EXPECT_EQ(PlanFromItems(items).columns, (std::vector<std::size_t>{3, 0, 0}));
  EXPECT_TRUE(PlanFromItems(VectorTextList({std::string(kEndMarker)})).columns.empty());
}

// The preview is the line the writer writes, for every record of a file.
TEST(PreviewLineTest, SameBytesAsTheWriter) {
  SharedData data;
  // The records have three, one and four fields; with columns 3, 1, 0, 2 the second becomes
  // "","2","","".
  data.SrcLines = SourceLines::FromBytes("1,\"a, b\",x\r\n2\r\n\"q\"\"\",,z,w\r\n");
  VectorTextList items({DestItemText("a", 3, ""), DestItemText("b", 1, ""),
                        UnassignedItemText("c"), DestItemText("d", 2, ""),
                        std::string(kEndMarker)});
  ScratchDir dir;
  RecordingDesktop desktop;
  WriteDestFile(data, items, dir.File("out.mrs"), desktop);
  std::string expected;
  // Records are numbered from 1, so the count itself is the last index.
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) {
    const std::vector<std::size_t>& columns = PlanFromItems(items).columns;
    expected += BuildPreviewLine(data.SrcLines[r], ',', columns).line + "\r\n";
  }
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), expected);
}

}  // namespace
}  // namespace mirn
