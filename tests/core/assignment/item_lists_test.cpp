/*
 * Builds records straight from bytes and checks the lists made of them: the source fields, the
 * items of a column list, and the note on records too wide to list. The fields must be filled
 * first, as by ShowRecord, because FillItemListFromColumns takes the values from them.
 */
#include "core/assignment/item_lists.h"

#include <gtest/gtest.h>

#include "core/items/item_texts.h"
#include "core/convert/split_record.h"
#include "core/text/fixed_texts.h"
#include "core/convert/shared_data.h"

namespace mirn {
namespace {

// The records have 2, 4 and 1 fields, so record 2 alone has a column 4.
SharedData ThreeRecords() {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\nc,d,e,f\r\ng\r\n");
  return data;
}

// The items of a column list as the window would hold them: the batch
// command writes and checks these.
TEST(FillItemListFromColumns, ItemsInTheListsOrder) {
  SharedData data = ThreeRecords();
  VectorTextList fields(VectorTextList::Selection::kSingle);
  ShowRecord(data, 2, fields);
  VectorTextList items;
  items.Append("old item");
  // Items are named by their place in the list, not by column: column 4 comes first and is item
  // 01. An entry without a column still uses up its number, and column 7 is kept with an empty
  // value.
  FillItemListFromColumns({4, std::nullopt, 1, 7}, fields, items);
  EXPECT_EQ(items.Texts(), (std::vector<std::string>{
                               "\x8D\x80\x96\xDA" "01    : [ 4] : f",
                               UnassignedItemText(InitialItemName(2)),
                               "\x8D\x80\x96\xDA" "03    : [ 1] : c",
                               "\x8D\x80\x96\xDA" "04    : [ 7] : ",  // a column the record lacks
                               std::string(kEndMarker)}));
  FillItemListFromColumns({}, fields, items);
  EXPECT_EQ(items.Texts(), std::vector<std::string>{std::string(kEndMarker)});
}

TEST(WideRecordNote, OnlyARecordWiderThanTheListsSaysSo) {
  // The limit is 99 columns: a record of exactly 99 gives no note, one of 100 does.
  EXPECT_EQ(WideRecordNote(0), "");
  EXPECT_EQ(WideRecordNote(kMaxListedFields), "");
  EXPECT_EQ(WideRecordNote(kMaxListedFields + 1),
            "このレコードは 100 列あります。割り付けできるのは 99 列目までです。");
  EXPECT_EQ(WideRecordNote(120),
            "このレコードは 120 列あります。割り付けできるのは 99 列目までです。");
}

TEST(ListFirstRecordFields, OneEntryPerFieldWithoutValues) {
  struct Case {
    const char* name;
    std::string source;
    std::size_t entries;  // the fields, then "[--]"
  };
  // The comma inside quotes does not split, so the first source has three fields and four entries.
  // An empty record has no fields, not one empty field.
  const Case cases[] = {
      {"three fields", "a,\"b,c\",d\r\nx\r\n", 4},
      {"an empty first record", "\r\nx,y\r\n", 1},
      {"no records", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedData data;
    data.SrcLines = SourceLines::FromBytes(c.source);
    VectorTextList fields({"stale"});
    ListFirstRecordFields(data, fields);
    ASSERT_EQ(fields.Count(), c.entries);
    for (std::size_t k = 1; k < c.entries; ++k) {
      EXPECT_EQ(fields.Text(k - 1), SourceItemText(k, ""));
    }
    EXPECT_EQ(fields.Text(c.entries - 1), kNoSourceEntry);
    // Listing the fields must not leave a record split in the shared data.
    EXPECT_EQ(data.SrcFieldCount(), 0u);
  }
}

}  // namespace
}  // namespace mirn
