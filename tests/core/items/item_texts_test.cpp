/*
 * Checks the fixed-width texts of the field list and the item list, and how both are filled from a
 * record. ShowRecord turns a line of SharedData into the field list, FillItemList builds the items
 * from that list, and RefreshItemValues later renews their values from it, so the fields have to
 * be filled first. An item carries its source column inside its text, where ItemSourceColumn reads
 * it back by byte position.
 */
#include "core/items/item_texts.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/assignment/item_lists.h"
#include "core/convert/shared_data.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;
using Values = std::vector<std::string>;

TEST(ItemTexts, Layouts) {
  EXPECT_EQ(SourceItemText(1, Sjis("東京")), Sjis("[ 1] : 東京"));
  EXPECT_EQ(SourceItemText(12, "abc"), "[12] : abc");
  // The name takes 10 bytes of Shift-JIS: 項目01 is 2 + 2 + 1 + 1 = 6 bytes and gets four spaces. A
  // longer name is cut to 10, so the column number keeps its place.
  EXPECT_EQ(DestItemText(Sjis("項目01"), 1, Sjis("東京")), Sjis("項目01    : [ 1] : 東京"));
  EXPECT_EQ(UnassignedItemText(kNewItemName), std::string(kNewItemText));
  EXPECT_EQ(std::string(kNewItemText), Sjis("新規項目  : [--] : ///新規項目///"));
  EXPECT_EQ(std::string(kNoSourceEntry), Sjis("[--] : ///新規項目///"));
  EXPECT_EQ(kEndMarker.size(), 18u);
  EXPECT_EQ(PadItemName("a"), "a         ");
  EXPECT_EQ(PadItemName("12345678901"), "1234567890");
  EXPECT_EQ(SourceItemValue(Sjis("[ 3] : 値")), Sjis("値"));
  EXPECT_EQ(SourceItemValue(kNoSourceEntry), kNoSourceValue);
}

TEST(ItemSourceColumn, ReadsBytesFourteenAndFifteen) {
  struct Case {
    const char* name;
    std::string text;
    int expected;
  };
  // After the 10 name bytes come a colon, a space and a bracket, which puts the digits at bytes 14
  // and 15, counted from 1. The end marker has "st" there, so it gives 0 as [ab] does.
  const Case cases[] = {
      {"single digit", Sjis("項目01    : [ 7] : x"), 7},
      {"two digits", "name      : [12] : x", 12},
      {"no source gives the field entry count", std::string(kNewItemText), 5},
      {"not a number gives 0", "name      : [ab] : x", 0},
      {"stored column 0", "name      : [ 0] : ", 0},
      {"end marker", std::string(kEndMarker), 0},
  };
  // Four columns and the no-source entry make a count of 5, so an item marked [--] gets the place
  // of that last entry.
  VectorTextList fields({"[ 1] : a", "[ 2] : b", "[ 3] : c", "[ 4] : d", std::string(kNoSourceEntry)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemSourceColumn(c.text, fields.Count()), c.expected);
  }
}

TEST(ItemLists, OpeningListsOfACommaRecord) {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b,c\r\nx\r\n");
  VectorTextList fields(VectorTextList::Selection::kSingle);
  VectorTextList items;

  ShowRecord(data, 1, fields);
  FillItemList(fields, items);

  EXPECT_EQ(fields.Texts(), (Values{"[ 1] : a", "[ 2] : b", "[ 3] : c", Sjis("[--] : ///新規項目///")}));
  EXPECT_EQ(items.Texts(), (Values{Sjis("項目01    : [ 1] : a"), Sjis("項目02    : [ 2] : b"),
                                   Sjis("項目03    : [ 3] : c"), "----End Of List---"}));
}

TEST(ItemLists, ARecordWithoutFieldsGivesOnlyTheEndMarker) {
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("\r\n");
  VectorTextList fields, items;
  ShowRecord(data, 1, fields);
  FillItemList(fields, items);
  EXPECT_EQ(fields.Texts(), (Values{std::string(kNoSourceEntry)}));
  EXPECT_EQ(items.Texts(), (Values{std::string(kEndMarker)}));
}

TEST(ItemLists, WideRecordsOfferNoMoreColumnsThanTheTextsCanHold) {
  std::string line;
  for (int i = 1; i <= 120; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(line);
  VectorTextList fields, items;
  ShowRecord(data, 1, fields);
  FillItemList(fields, items);

  // The record keeps its 120 fields; the lists are cut, since the texts give a column number two
  // bytes.
  EXPECT_EQ(data.SrcFieldCount(), 120u);
  ASSERT_EQ(fields.Count(), kMaxListedFields + 1);
  EXPECT_EQ(fields.Text(97), "[98] : 98");
  ASSERT_EQ(items.Count(), kMaxListedFields + 1);
  EXPECT_EQ(items.Text(97), Sjis("項目98    : [98] : 98"));
  for (std::size_t i = 0; i + 1 < items.Count(); ++i) {
    EXPECT_EQ(ItemMarker(items.Text(i)).size(), 2u);
  }
}

TEST(ItemLists, RefreshKeepsNamesAndColumnsAndNumbersTheUnassigned) {
  // Of these three entries, column 2 finds q; the [--] item becomes 3, the place of the no-source
  // entry; column 9 lies past the end, so that item keeps its number and loses its value.
  VectorTextList fields({"[ 1] : p", "[ 2] : q", std::string(kNoSourceEntry)});
  VectorTextList items({Sjis("氏名      : [ 2] : old"), std::string(kNewItemText),
                        "far       : [ 9] : old", std::string(kEndMarker)});
  items.SetSelected(0, true);
  items.SetSelected(3, true);

  RefreshItemValues(items, fields);

  EXPECT_EQ(items.Texts(), (Values{Sjis("氏名      : [ 2] : q"), Sjis("新規項目  : [ 3] : ///新規項目///"),
                                   "far       : [ 9] : ", std::string(kEndMarker)}));
  EXPECT_FALSE(items.IsSelected(0));
  EXPECT_TRUE(items.IsSelected(3)) << "the end marker keeps its selection";
}

}  // namespace
}  // namespace mirn
