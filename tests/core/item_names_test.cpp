/*
 * Checks how typed item names are taken over into the item list. ConfirmItemNames rewrites the
 * item texts in place, gives a row the source column of its own number and tells refused names
 * through the desktop. ColumnsNamesWouldChange foretells these moves from the lists as they stand,
 * so it has to run before the names are confirmed. The default names and the row that Enter leads
 * to are checked beside it.
 */
#include "core/assign/item_names.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::Sjis;
using Texts = std::vector<std::string>;

TEST(DefaultItemNames, BytesOfTheStandardNames) {
  const char* expected[] = {"ﾌﾘｶﾞﾅ", "氏名",   "敬称",   "連名1",  "連敬称1", "連名2",  "連敬称2",
                            "連名3", "連敬称3", "〒",     "住所１", "住所２",  "Tel.",   "Fax.",
                            "会社名", "部署名", "役職名", "分類",   "備考１",  "備考２", "更新日"};
  // Lengths are CP932 bytes: a half-width kana takes one, and so does its voiced mark, while a
  // full-width character takes two. ﾌﾘｶﾞﾅ is therefore 5 and 住所１ is 6. All stay within the ten
  // bytes a name may have.
  const std::size_t lengths[] = {5, 4, 4, 5, 7, 5, 7, 5, 7, 2, 6, 6, 4, 4, 6, 6, 6, 4, 6, 6, 6};
  for (std::size_t i = 0; i < kItemNameRows; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(kDefaultItemNames[i], Sjis(expected[i]));
    EXPECT_EQ(kDefaultItemNames[i].size(), lengths[i]);
  }
}

// The limit is ten bytes, not ten characters. Trailing blanks are dropped before measuring,
// leading ones are not, so two blanks and ten digits count as twelve. A name of blanks is accepted
// and fills the name with blanks, while an empty one leaves the item as it is.
TEST(ConfirmItemNames, NameRules) {
  struct Case {
    const char* name;
    // nullopt stands for a text that has no CP932 form. It keeps the item just as an empty string
    // does, but with a message.
    RowText typed;
    std::string expected_item;  // item 1 afterwards
    std::vector<std::string> messages;
  };
  // Starts on column 2 so that the result shows whether row 1 was taken over: a confirmed row
  // moves to column 1, a refused one stays on 2.
  const std::string kept = Sjis("旧名      : [ 2] : q");
  const Case cases[] = {
      {"five double-byte characters (10 bytes)", Sjis("あいうえお"), Sjis("あいうえお: [ 1] : p"), {}},
      {"six double-byte characters (12 bytes)", Sjis("あいうえおか"), kept,
       {"10ﾊﾞｲﾄより大きい項目名があります。この項目は登録しません。"}},
      {"trailing blanks do not count", Sjis("氏名        "), Sjis("氏名      : [ 1] : p"), {}},
      {"leading blanks count", "  1234567890", kept,
       {"10ﾊﾞｲﾄより大きい項目名があります。この項目は登録しません。"}},
      {"only blanks", "   ", "          : [ 1] : p", {}},
      {"empty keeps the item", "", kept, {}},
      {"not CP932", std::nullopt, kept,
       {"Shift-JISで表せない文字を含む項目名があります。この項目は登録しません。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorTextList items({kept, std::string(kEndMarker)});
    VectorTextList fields({"[ 1] : p", "[ 2] : q", std::string(kNoSourceEntry)});
    RecordingDesktop desktop;
    ConfirmItemNames({c.typed}, items, fields, desktop);
    EXPECT_EQ(items.Texts(), (Texts{c.expected_item, std::string(kEndMarker)}));
    EXPECT_EQ(desktop.MessageTexts(), c.messages);
  }
}

TEST(ConfirmItemNames, EachRowTakesTheColumnOfItsNumber) {
  VectorTextList items({DestItemText("a", 3, "r"), DestItemText("b", 3, "r"),
                        std::string(kNewItemText), std::string(kNewItemText), "x         : [ 1] : p",
                        std::string(kEndMarker)});
  // With two fields and the no-source entry, rows 1 and 2 take columns 1 and 2, row 3 takes 3, the
  // number just past the fields, and later rows get "--".
  VectorTextList fields({"[ 1] : p", "[ 2] : q", std::string(kNoSourceEntry)});
  RecordingDesktop desktop;

  // What OK would move, told before: every shown row off its own number.
  EXPECT_EQ(ColumnsNamesWouldChange(items, fields),
            (std::vector<ColumnChange>{{0, " 3", " 1"}, {1, " 3", " 2"}, {2, "--", " 3"},
                                       {4, " 1", "--"}}));

  // Unchanged names; the fifth row is not confirmed (only four rows given).
  const std::vector<ColumnChange> changes =
      ConfirmItemNames({"a", "b         ", Sjis("新規項目"), "d"}, items, fields, desktop);
  // Index 3 is missing here and in the forecast, since the fourth item had no column and gets
  // none. Index 4 was in the forecast only: no name is given for it, so x keeps column 1.
  EXPECT_EQ(changes,
            (std::vector<ColumnChange>{{0, " 3", " 1"}, {1, " 3", " 2"}, {2, "--", " 3"}}));
  // The last argument holds the indexes of the items to be named in the closing brackets; 1 is b.
  EXPECT_EQ(ColumnChangesNote(changes, items, {1}),
            "書式: 列が変わった項目: a (3→1)、b (3→2)、新規項目 (--→3) "
            "(つないだ列と整形を外しました: b)");

  EXPECT_EQ(items.Texts(),
            (Texts{"a         : [ 1] : p", "b         : [ 2] : q",
                   Sjis("新規項目  : [ 3] : ///新規項目///"), Sjis("d         : [--] : ///新規項目///"),
                   "x         : [ 1] : p", std::string(kEndMarker)}));
  EXPECT_TRUE(desktop.messages.empty());
}

// The first name has eleven bytes. The refused row still uses up its number: the second one takes
// column 2, not the column that the first did not get.
TEST(ConfirmItemNames, OneMessagePerRefusedRowAndTheOthersStillApply) {
  VectorTextList items({"a         : [ 1] : p", "b         : [ 1] : p", std::string(kEndMarker)});
  VectorTextList fields({"[ 1] : p", "[ 2] : q", std::string(kNoSourceEntry)});
  RecordingDesktop desktop;
  ConfirmItemNames({"12345678901", "ok"}, items, fields, desktop);
  EXPECT_EQ(items.Text(0), "a         : [ 1] : p");
  EXPECT_EQ(items.Text(1), "ok        : [ 2] : q");
  EXPECT_EQ(desktop.messages.size(), 1u);
}

// Rows count from 1. The field count is looked at before the rows shown: row 5 of 5 goes back to
// row 1 although no further row is shown, while row 8 of 12 fields with 8 rows shown stays,
// because its next row exists but is hidden.
TEST(RowAfterEnter, FollowsTheFieldCountOfTheRecordShown) {
  struct Case {
    const char* name;
    std::size_t row, fields, shown, expected;
  };
  const Case cases[] = {
      {"next row while there are more fields", 3, 12, 12, 4},
      {"row 11 with 11 fields goes to row 1", 11, 11, 21, 1},
      {"next row hidden: stays", 8, 12, 8, 8},
      {"row 21 with 30 fields: stays", 21, 30, 21, 21},
      {"last row back to row 1", 5, 5, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowAfterEnter(c.row, c.fields, c.shown), c.expected);
  }
}

}  // namespace
}  // namespace mirn
