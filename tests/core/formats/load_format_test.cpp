/*
 * Checks how a format definition string becomes the item list, and that a registered list survives
 * being written out and loaded again. A definition is a run of fixed-width pieces, each a padded
 * item name followed by a two-character column number that is looked up in the list of source
 * fields. The table test compares the full resulting texts, so item order, padding and the closing
 * end marker all count. The round trip feeds BuildAssignmentString's output to LoadFormat with the
 * same fields.
 */
#include "core/formats/load_format.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/assignment/item_lists.h"
#include "core/items/item_texts.h"
#include "core/formats/format_store.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::Sjis;

// Items are numbered from 1, and the no-source entry comes last, so three values give four
// entries. That extra entry matters to the cases below: it is why a fourth item can still take a
// column while a fifth cannot.
VectorTextList Fields(const std::vector<std::string>& values) {
  VectorTextList fields(VectorTextList::Selection::kSingle);
  for (std::size_t k = 1; k <= values.size(); ++k) fields.Append(SourceItemText(k, values[k - 1]));
  fields.Append(std::string(kNoSourceEntry));
  return fields;
}

// The column is text rather than a number, so that a case can pass a cut, blank or non-numeric
// one.
std::string Piece(const std::string& name, const char* column) {
  return PadItemName(name) + column;
}

TEST(LoadFormat, ItemsOfTheDefinition) {
  const std::string end(kEndMarker);
  const std::string no_source = ": [--] : " + std::string(kNoSourceValue);
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::string definition;
    std::vector<std::string> expected;
  };
  // With three fields, column 05 finds no field and gives the "--" text, while column 00 keeps its
  // number and shows an empty value. The name takes 10 bytes, so "abcde" after a full piece is an
  // item whose column is missing and reads 0. Names are measured in bytes: three double-byte
  // characters fill 6 and get 4 blanks.
  const Case cases[] = {
      {"columns 1, 5, 2 on a record of 3 fields", {"a", "b", "c"},
       Piece("one", "01") + Piece("five", "05") + Piece("two", "02"),
       {"one       : [ 1] : a", "five      " + no_source, "two       : [ 2] : b", end}},
      {"the column just past the fields is no source", {"a", "b", "c"},
       Piece(Sjis("新規項目"), "04") + Piece("last", "03"),
       {Sjis("新規項目  ") + no_source, "last      : [ 3] : c", end}},
      {"items past the source entries are unassigned whatever their columns", {"a", "b", "c"},
       Piece("1", "01") + Piece("2", "01") + Piece("3", "01") + Piece("4", "01") +
           Piece("5", "01") + Piece("6", "02"),
       {"1         : [ 1] : a", "2         : [ 1] : a", "3         : [ 1] : a",
        "4         : [ 1] : a", "5         " + no_source, "6         " + no_source, end}},
      {"column 00 shows as column 0, without a value", {"a"}, Piece("zero", "00"),
       {"zero      : [ 0] : ", end}},
      {"a short last piece is an item when it starts before the last byte", {"a", "b"},
       Piece("one", "01") + "abcde", {"one       : [ 1] : a", "abcde     : [ 0] : ", end}},
      {"a last piece of one byte is not", {"a", "b"}, Piece("one", "01") + "z",
       {"one       : [ 1] : a", end}},
      {"a cut column reads as far as its digits", {"a", "b"}, Piece("one", "2"),
       {"one       : [ 2] : b", end}},
      {"a column that is not a number reads 0", {"a"}, Piece("x", "x1"), {"x         : [ 0] : ", end}},
      {"a leading blank in a column is skipped", {"a", "b"}, Piece("x", " 2"),
       {"x         : [ 2] : b", end}},
      {"a missing key (two blanks)", {"a"}, "  ", {"          : [ 0] : ", end}},
      {"an empty definition", {"a"}, "", {end}},
      {"double-byte names", {Sjis("東京")}, Piece(Sjis("住所１"), "01"),
       {Sjis("住所１    : [ 1] : 東京"), end}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VectorTextList fields = Fields(c.fields);
    // The target starts with an old entry that is also selected, so a load that appended to the
    // list or kept the selection would fail here.
    VectorTextList items({"old item", "----End Of List---"});
    items.SetSelected(0, true);
    LoadFormat(c.definition, fields, items);
    EXPECT_EQ(items.Texts(), c.expected);
    EXPECT_FALSE(FirstSelected(items).has_value());
  }
}

// What is registered loads back with the same names and columns on the same
// record; an item without source stays without.
TEST(LoadFormat, LoadsBackWhatWasRegistered) {
  const VectorTextList fields = Fields({"a", "b", "c", "d"});
  VectorTextList registered;
  FillItemList(fields, registered);
  registered.Replace(1, UnassignedItemText(Sjis("新規項目")));
  // This item takes column 1 under a name different from its field's, so the loaded name has to
  // come from the definition and not from the record.
  registered.Replace(2, DestItemText(Sjis("会社名"), 1, "a"));
  VectorTextList loaded;
  LoadFormat(BuildAssignmentString(registered, fields), fields, loaded);
  EXPECT_EQ(loaded.Texts(), registered.Texts());
}

}  // namespace
}  // namespace mirn
