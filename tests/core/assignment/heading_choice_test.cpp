/*
 * Covers the choice of treating record 1 as headings. TakeSourceBytes reads a source by the flags
 * in SrcReading, and SetHeadingTaken then moves the first record out of the data or back without
 * being given the bytes again. The other tests cover guessing from the fields whether a record
 * holds headings or data, renaming items after the headings, and carrying the choice inside an
 * assignment state. Japanese text is held in Shift_JIS, so the literals pass through Sjis first.
 */
#include "core/assignment/heading_choice.h"

#include <gtest/gtest.h>

#include "core/text/fixed_texts.h"
#include "core/assignment/heading_names.h"
#include "core/assignment/item_lists.h"
#include "core/items/item_texts.h"
#include "core/read/source_reading.h"
#include "core/commands/take_source_bytes.h"
#include "core/convert/shared_data.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sjis.h"

namespace mirn {
namespace {

using testing::RecordingDesktop;
using testing::Sjis;

// Records count from 1 up to and including SrcLineCount(). The copies stay as they are when
// SetHeadingTaken later changes the data.
std::vector<std::string> Records(const SharedData& data) {
  std::vector<std::string> records;
  for (std::size_t r = 1; r <= data.SrcLineCount(); ++r) records.emplace_back(data.SrcLines[r]);
  return records;
}

// Taking record 1 as the headings and giving it back, once the source was
// read either way, in each of the reader's paths (bytes as they stand, a
// Unicode source converted, lines joined).
TEST(SetHeadingTaken, TakesRecordOneAndGivesItBack) {
  struct Case {
    const char* name;
    std::string bytes;
    ReadingAnswer join;
    std::vector<std::string> records;  // with the heading line as record 1
  };
  // The expected records are in the form the reader leaves them: the UTF-8 source as Shift_JIS,
  // and the line break inside quotes as a blank, so that two lines of the joined source make
  // record 1.
  const std::vector<Case> cases = {
      {"cp932", Sjis("名前,電話\r\n山田,03\r\n佐藤,06\r\n"), ReadingAnswer::kNo,
       {Sjis("名前,電話"), Sjis("山田,03"), Sjis("佐藤,06")}},
      {"utf-8 mark", "\xEF\xBB\xBF名前,電話\n山田,03\n", ReadingAnswer::kNo,
       {Sjis("名前,電話"), Sjis("山田,03")}},
      {"joined", "\"a\nb\",c\r\nd,e\r\n", ReadingAnswer::kYes, {"\"a b\",c", "d,e"}},
  };
  for (const Case& c : cases) {
    // Both ways of reading must lead to the same states. When the source was read with the
    // heading, record 1 is already out of the data and the first SetHeadingTaken(data, true) has
    // nothing to move.
    for (const bool read_with_heading : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (read_with_heading ? " read with heading" : ""));
      SharedData data;
      data.SrcReading.heading = read_with_heading;
      data.SrcReading.join_quoted_lines = c.join;
      RecordingDesktop desktop;
      ASSERT_TRUE(TakeSourceBytes(data, ByteBuffer(c.bytes.begin(), c.bytes.end()), desktop));
      const std::vector<std::string> data_records(c.records.begin() + 1, c.records.end());
      EXPECT_EQ(Records(data), read_with_heading ? data_records : c.records);

      SetHeadingTaken(data, true);
      EXPECT_TRUE(data.SrcReading.has_heading);
      EXPECT_TRUE(data.SrcReading.heading);
      // The heading is kept as the whole record, quotes and commas included, so that giving it
      // back restores record 1 exactly.
      EXPECT_EQ(data.SrcReading.heading_line, c.records[0]);
      EXPECT_EQ(Records(data), data_records);
      SetHeadingTaken(data, true);  // already so: nothing moves
      EXPECT_EQ(Records(data), data_records);

      SetHeadingTaken(data, false);
      EXPECT_FALSE(data.SrcReading.has_heading);
      EXPECT_FALSE(data.SrcReading.heading);
      EXPECT_EQ(data.SrcReading.heading_line, "");
      EXPECT_EQ(Records(data), c.records);
      // Giving back twice must not insert the heading line, by now empty, as one more record.
      SetHeadingTaken(data, false);
      EXPECT_EQ(Records(data), c.records);
    }
  }
  SharedData empty;
  SetHeadingTaken(empty, true);  // no record to take
  EXPECT_FALSE(empty.SrcReading.has_heading);
}

TEST(SetHeadingTaken, TheCharactersReportedMoveWithTheRecords) {
  SharedData data;
  data.SrcReading.heading = true;
  RecordingDesktop desktop;
  // The emoji has no Shift_JIS form, so this source is read with an answer ready for the desktop's
  // message.
  desktop.answers = {MessageAnswer::kOk};
  const std::string bytes = "\xEF\xBB\xBF" "😀,a\nb,😀\n";
  ASSERT_TRUE(TakeSourceBytes(data, ByteBuffer(bytes.begin(), bytes.end()), desktop));
  // An entry holds the record, the field counted from 1, and the character; record 0 means the
  // heading line. Giving the heading back makes it record 1, so the entries move from 0 and 1 to 1
  // and 2, while the fields stay.
  ASSERT_EQ(data.SrcReading.unmapped,
            (std::vector<UnmappedCharacter>{{0, 1, U'😀'}, {1, 2, U'😀'}}));
  SetHeadingTaken(data, false);
  EXPECT_EQ(data.SrcReading.unmapped,
            (std::vector<UnmappedCharacter>{{1, 1, U'😀'}, {2, 2, U'😀'}}));
  SetHeadingTaken(data, true);
  EXPECT_EQ(data.SrcReading.unmapped,
            (std::vector<UnmappedCharacter>{{0, 1, U'😀'}, {1, 2, U'😀'}}));
}

TEST(LooksLikeHeadings, NamesAnAddressBookUsesOrTextAlone) {
  struct Case {
    std::vector<const char*> fields;
    bool headings;
  };
  // One known heading name settles it, even beside a number or as the sole field. Without one,
  // there must be at least two fields, with no empty one and none that reads as a number, postal
  // code or phone number.
  const Case cases[] = {
      {{"名前", "住所", "電話"}, true},
      {{"ふりがな", "123"}, true},           // a name an address book uses
      {{"e-mail"}, true},                    // any case of the letters
      {{" 氏名 "}, true},                    // blanks around it
      {{"〒"}, true},                        // a standard item name
      {{"区分", "会員種別", "備考欄"}, true},   // every field text
      {{"山田 太郎", "東京都港区1-2-3", "03-1234-5678"}, false},  // a phone number
      {{"山田", "150-0001"}, false},         // a postal code
      {{"山田", "〒１５０－０００１"}, false},  // in full-width forms
      {{"山田", "42"}, false},               // a number
      {{"山田", ""}, false},                 // an empty field
      {{"山田"}, false},                     // one field of text tells nothing
      {{}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    for (const char* field : c.fields) fields.push_back(Sjis(field));
    EXPECT_EQ(LooksLikeHeadings(fields), c.headings) << (c.fields.empty() ? "" : c.fields[0]);
  }
}

TEST(LooksLikeData, ANumberPostalCodeOrPhoneAndNoHeadingName) {
  struct Case {
    std::vector<const char*> fields;
    bool data;
  };
  // One number, postal code or phone number is enough, unless a heading name stands among the
  // fields. A record without fields is neither headings nor data, so this is not simply the
  // opposite of LooksLikeHeadings.
  const Case cases[] = {
      {{"03-1234-5678", "123-4567", "山田"}, true},
      {{"山田", "〒１５０－０００１"}, true},
      {{"42"}, true},
      {{"電話", "03-1234-5678"}, false},  // a heading name among them
      {{"名前", "住所"}, false},
      {{"区分", "会員種別"}, false},       // text alone
      {{}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    for (const char* field : c.fields) fields.push_back(Sjis(field));
    EXPECT_EQ(LooksLikeData(fields), c.data) << (c.fields.empty() ? "" : c.fields[0]);
  }
}

TEST(RenameItemsForHeadings, TheWindowsNamesFollowTheUsersStay) {
  // The heading at index k belongs to column k + 1, so column 2 has the empty one.
  const std::vector<std::string> headings = {Sjis("名前"), "", Sjis("とても長い見出しの名前")};
  VectorTextList items({DestItemText(InitialItemName(1), 1, "a"),
                        DestItemText(InitialItemName(2), 2, "b"),
                        DestItemText(Sjis("自分の名前"), 3, "c"),
                        DestItemText(InitialItemName(3), 3, "c"),
                        UnassignedItemText(InitialItemName(1)), std::string(kEndMarker)});
  // The arguments are the headings before, the headings now and the items. An item is renamed if
  // it still bears the initial name of its column. The column counts, not the place in the list:
  // the fourth item takes heading 3. Five characters of two bytes each fill the 10 bytes. The
  // unassigned item has no column and keeps its name.
  RenameItemsForHeadings({}, headings, items);
  const std::vector<std::string> named = {
      DestItemText(Sjis("名前"), 1, "a"),
      DestItemText(InitialItemName(2), 2, "b"),  // an empty heading names nothing
      DestItemText(Sjis("自分の名前"), 3, "c"),
      DestItemText(Sjis("とても長い"), 3, "c"),  // cut to 10 bytes
      UnassignedItemText(InitialItemName(1)), std::string(kEndMarker)};
  EXPECT_EQ(items.Texts(), named);
  // The old headings are needed to tell which names came from them. The third heading must be
  // recognised in its cut form, or the fourth item would keep it as if the user had typed it.
  RenameItemsForHeadings(headings, {}, items);
  EXPECT_EQ(items.Texts(), (std::vector<std::string>{
                               DestItemText(InitialItemName(1), 1, "a"),
                               DestItemText(InitialItemName(2), 2, "b"),
                               DestItemText(Sjis("自分の名前"), 3, "c"),
                               DestItemText(InitialItemName(3), 3, "c"),
                               UnassignedItemText(InitialItemName(1)), std::string(kEndMarker)}));
}

TEST(StateWithHeading, CarriesTheChoiceBesideTheItems) {
  const AssignmentState items = {DestItemText(InitialItemName(1), 1, "a"), std::string(kEndMarker)};
  // The items must come back without any trace of the choice. Two states that differ in the choice
  // alone must not count as the same assignment, since a history records no step between states
  // that do.
  for (const bool heading : {false, true}) {
    const AssignmentState state = StateWithHeading(heading, items);
    EXPECT_EQ(HeadingOfState(state), heading);
    EXPECT_EQ(ItemsOfState(state), items);
    EXPECT_FALSE(SameAssignment(state, StateWithHeading(!heading, items)));
  }
}

}  // namespace
}  // namespace mirn
