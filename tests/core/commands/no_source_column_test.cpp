// "[--]" stands for no source on a record of any width: the list offers at
// most 99 fields, and on a record that wide the column it gives (100) fits
// no marker, so the item stays without source and never writes a field.
#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/commands/item_commands.h"
#include "core/assignment/item_lists.h"
#include "core/items/item_texts.h"
#include "core/formats/load_format.h"
#include "core/formats/format_store.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;

std::string Record(std::size_t width) {
  std::string line;
  for (std::size_t k = 1; k <= width; ++k) line += (k > 1 ? "," : "") + ("f" + std::to_string(k));
  return line;
}

TEST(NoSourceColumn, AnItemWithoutSourceWritesAnEmptyValueWhateverTheWidth) {
  struct Case {
    std::size_t width;
    std::string column_98;  // what an item taking column 98 writes
  };
  const Case cases[] = {{40, ""}, {97, ""}, {98, "f98"}, {99, "f98"}, {120, "f98"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("record of " + std::to_string(c.width) + " fields");
    ScratchDir dir;
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(Record(c.width) + "\r\n" + Record(c.width) + "\r\n");
    VectorTextList fields(VectorTextList::Selection::kSingle);
    ShowRecord(data, 1, fields);
    const std::size_t no_source_entry = fields.Count() - 1;
    ASSERT_EQ(fields.Text(no_source_entry), std::string(kNoSourceEntry));

    // Item 1 chosen as "[--]", item 2 a new item refreshed (its "--" becomes a
    // number), item 3 column 98 when the list offers it.
    VectorTextList items;
    items.Append(DestItemText("chosen", 1, "f1"));
    items.Append(std::string(kNewItemText));
    if (c.width >= 98) items.Append(DestItemText("col98", 98, "f98"));
    items.Append(std::string(kEndMarker));
    items.SetSelected(0, true);
    fields.SetSelected(no_source_entry, true);
    SelectItem(items, fields);
    RefreshItemValues(items, fields);
    EXPECT_EQ(ItemMarker(items.Text(0)), ItemMarker(items.Text(1)));
    EXPECT_EQ(items.Text(0).substr(19), std::string(kNoSourceValue)) << "shown as no source";

    // The same assignment stored as a format and loaded again.
    const std::string stored = BuildAssignmentString(items, fields);
    VectorTextList loaded;
    LoadFormat(stored, fields, loaded);

    std::string expected_line = "\"\",\"\"";
    if (c.width >= 98) expected_line += ",\"" + c.column_98 + "\"";
    expected_line += "\r\n";
    for (const VectorTextList* assignment : {&items, &loaded}) {
      RecordingDesktop desktop;
      const WriteReport report = WriteDestFile(data, *assignment, dir.File("out.mrs"), desktop);
      EXPECT_TRUE(report.ok()) << report.last_error;
      EXPECT_EQ(ReadBytes(dir.File("out.mrs")), expected_line + expected_line);
    }
  }
}

// Column 99 is a column like any other: on a record that has it, it writes
// the field; just past a record's end it is empty; further past, missing.
TEST(NoSourceColumn, ColumnNinetyNineWritesItsField) {
  ScratchDir dir;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(Record(120) + "\r\n" + Record(98) + "\r\n" +
                                         Record(40) + "\r\n");
  VectorTextList items;
  items.Append(DestItemText("item", 99, "f99"));
  items.Append(std::string(kEndMarker));
  RecordingDesktop desktop;

  const WriteReport report = WriteDestFile(data, items, dir.File("out.mrs"), desktop);

  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), "\"f99\"\r\n\"\"\r\n\"\"\r\n");
  EXPECT_EQ(report.error_count, 1u);
  EXPECT_EQ(report.last_error,
            "1 件のレコードで列が不足しています（最初は 3 行目の 99 列目）。空の値を書き込みました。");
}

// The initial items of a wide record stop at column 99, each taking its own
// column, and every marker holds two bytes.
TEST(NoSourceColumn, TheInitialItemsOfAWideRecordStopAtColumnNinetyNine) {
  ScratchDir dir;
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(Record(120) + "\r\n");
  VectorTextList fields(VectorTextList::Selection::kSingle);
  ShowRecord(data, 1, fields);
  VectorTextList items;
  FillItemList(fields, items);
  ASSERT_EQ(items.Count(), 100u);
  EXPECT_EQ(ItemMarker(items.Text(98)), "99");
  for (std::size_t i = 0; i + 1 < items.Count(); ++i) {
    ASSERT_EQ(items.Text(i).substr(10, 3), ": [");
    ASSERT_EQ(items.Text(i).substr(15, 4), "] : ");
  }
  RecordingDesktop desktop;
  ASSERT_TRUE(WriteDestFile(data, items, dir.File("out.mrs"), desktop).ok());
  std::string expected;
  for (int k = 1; k <= 99; ++k) expected += (k > 1 ? ",\"f" : "\"f") + std::to_string(k) + "\"";
  EXPECT_EQ(ReadBytes(dir.File("out.mrs")), expected + "\r\n");
}

}  // namespace
}  // namespace mirn
