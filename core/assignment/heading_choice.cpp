/*
 * Moves record 1 between the records and the heading line, judges from field texts whether a
 * record reads like headings or like data, and names the destination items to match.
 * SetHeadingTaken changes the shared source data in place, so what FirstRecordFields returns
 * depends on whether the heading is taken. RenameItemsForHeadings compares with the headings from
 * before a switch, which have to be fetched before SetHeadingTaken replaces or clears the heading
 * line. The state functions at the end carry the choice through undo as one extra entry in front
 * of the items.
 */
#include "core/assignment/heading_choice.h"

#include <algorithm>

#include "core/text/cp932.h"
#include "core/assignment/heading_names.h"
#include "core/settings/ini_lines.h"
#include "core/assignment/item_lists.h"
#include "core/items/item_names.h"
#include "core/items/item_texts.h"
#include "core/convert/split_record.h"
#include "core/fields/split_line.h"

namespace mirn {
namespace {

// Headings address books and their exports use, beside the standard item
// names (UTF-8 here, compared as CP932).
constexpr const char* kHeadingWords[] = {
    "名前", "氏名", "姓", "名", "ふりがな", "フリガナ", "よみ", "読み", "住所", "住所1", "住所2",
    "郵便番号", "〒", "電話", "電話番号", "携帯", "携帯電話", "FAX", "メール", "メールアドレス",
    "会社", "会社名", "勤務先", "部署", "役職", "肩書", "敬称", "備考", "メモ", "誕生日",
    "Name", "First Name", "Last Name", "Full Name", "E-mail", "Email", "E-mail Address", "Mail",
    "Phone", "Telephone", "Mobile", "Tel", "Address", "Street", "City", "Zip", "Postal Code",
    "Company", "Organization", "Department", "Title", "Notes", "Note", "Birthday"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The word list is built on the first call and kept. Words that CP932 cannot hold are left out;
// the standard item names are CP932 already and go in unconverted.
bool IsHeadingWord(std::string_view field) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list;
    for (const char* word : kHeadingWords) {
      if (std::optional<std::string> cp932 = Cp932FromUtf8(word)) list.push_back(*cp932);
    }
    for (std::string_view name : kDefaultItemNames) list.emplace_back(name);
    return list;
  }();
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return SameIniName(word, field); });
}

// A number, a postal code or a phone number: digits (ASCII or full-width)
// with nothing but the signs such values are written with.
bool IsNumberLike(std::string_view field) {
  // At least one digit is required: "03-1234" is number-like, but "-" or an empty field is not.
  bool digit = false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c >= '0' && c <= '9') {
      digit = true;
      continue;
    }
    if (std::string_view("-+()., /").find(static_cast<char>(c)) != std::string_view::npos) continue;
    // A double-byte character is judged as a pair and its trail byte skipped, so that no trail
    // byte is taken for a character of its own. A lead byte with nothing after it makes the field
    // text.
    if (IsCp932LeadByte(c) && i + 1 < field.size()) {
      const unsigned char d = static_cast<unsigned char>(field[i + 1]);
      ++i;
      if (c == 0x82 && d >= 0x4F && d <= 0x58) {  // ０ to ９
        digit = true;
        continue;
      }
      // － ー （ ） 〒 ‐ and the ideographic space
      if (c == 0x81 && (d == 0x7C || d == 0x5B || d == 0x69 || d == 0x6A || d == 0xA7 ||
                        d == 0x5D || d == 0x40)) {
        continue;
      }
    }
    return false;
  }
  return digit;
}

// `column` is 1-based. Column 0, a column past the headings and an empty heading all get the
// initial name. Cutting and padding give the name the form an item holds, which
// RenameItemsForHeadings relies on when it compares.
std::string NameForColumn(const std::vector<std::string>& headings, std::size_t column) {
  if (column >= 1 && column <= headings.size() && !headings[column - 1].empty()) {
    return PadItemName(CutOnCharacter(headings[column - 1], kItemNameWidth));
  }
  return InitialItemName(column);
}

// The heading choice's entry of an undo state: no item text is a lone digit.
constexpr const char* kHeadingOn = "1";
constexpr const char* kHeadingOff = "0";

}  // namespace

void SetHeadingTaken(ConversionSource& data, bool heading) {
  SourceReading& reading = data.SrcReading;
  if (heading == reading.has_heading) {
    reading.heading = heading;
    return;
  }
  if (heading) {
    // Without records nothing is stored, not even the choice itself; a restore that fails below
    // leaves everything as it was too.
    if (data.SrcLineCount() == 0) return;
    // The line has to be read before the drop, because afterwards number 1 means the record that
    // followed it.
    reading.heading_line = SourceRecord(data, 1);
    data.SrcLines.DropFirstRecord();
  } else {
    if (!data.SrcLines.RestoreFirstRecord()) return;
    reading.heading_line.clear();
  }
  reading.heading = heading;
  reading.has_heading = heading;
  // Record 0 is the heading line in the report.
  for (UnmappedCharacter& mark : reading.unmapped) {
    if (heading) {
      // Taking the heading turns record 1 into 0 and record 5 into 4; giving it back makes them 1
      // and 5 again. A mark already at 0 stays there.
      mark.record = mark.record == 0 ? 0 : mark.record - 1;
    } else {
      ++mark.record;
    }
  }
}

bool LooksLikeHeadings(const std::vector<std::string>& fields) {
  std::size_t text = 0;
  for (const std::string& field : fields) {
    const std::string_view value = Trimmed(field);
    if (IsHeadingWord(value)) return true;
    if (!value.empty() && !IsNumberLike(value)) ++text;
  }
  // With no known heading word, "Taro" and "Tokyo" count 2 of 2 and pass, while "Taro" and an
  // empty field count 1 of 2 and fail. A lone text field is too weak a sign.
  return fields.size() >= 2 && text == fields.size();
}

bool LooksLikeData(const std::vector<std::string>& fields) {
  bool number = false;
  for (const std::string& field : fields) {
    const std::string_view value = Trimmed(field);
    // A heading word decides at once, even after a number was seen: "123" beside "Tel" is not
    // data.
    if (IsHeadingWord(value)) return false;
    if (IsNumberLike(value)) number = true;
  }
  return number;
}

std::vector<std::string> FirstRecordFields(const ConversionSource& data) {
  // A source converted straight from its file keeps record 1 alone.
  std::string decoded;  // record 1 of a UTF-8 source
  const std::string_view record = data.SrcLineCount() > 0
                                      ? data.SrcLines.Record(1, decoded)
                                      : std::string_view(data.SrcReading.first_record);
  // A record 1 that was read but is empty still goes through the split; the early return is for a
  // source with neither records nor a kept first record.
  if (data.SrcLineCount() == 0 && record.empty()) return {};
  FieldList fields;
  const Splitting splitting = SplittingOf(data);
  SplitLine(record, splitting.separator, fields, splitting.rules);
  return fields.ToVector();
}

void InitialItems(const ConversionSource& data, const TextList& fields, TextList& items) {
  // The list must be filled first: naming replaces the name part of existing items and inserts
  // further ones before the end marker.
  FillItemList(fields, items);
  NameItemsFromHeadings(data, items);
}

void RenameItemsForHeadings(const std::vector<std::string>& old_headings,
                            const std::vector<std::string>& new_headings, TextList& items) {
  // Stopping one short leaves the end marker alone, and adding to i instead of subtracting from
  // the count keeps an empty list from wrapping round.
  for (std::size_t i = 0; i + 1 < items.Count(); ++i) {
    const std::string text = items.Text(i);
    if (ItemMarker(text) == kNoSourceMarker) continue;
    const int column = ItemSourceColumn(text, 0);
    if (column < 1) continue;
    const auto c = static_cast<std::size_t>(column);
    // If column 2 had no heading before, its item is renamed to the new heading only while it
    // still bears initial name 2; a name typed by the user differs and is kept.
    if (ItemName(text) != NameForColumn(old_headings, c)) continue;
    items.Replace(i, NameForColumn(new_headings, c) + text.substr(kItemNameWidth));
  }
}

// Item i of the list sits at i + 1 in the result, so ItemsOfState has to strip the first entry
// before the state is used as items.
AssignmentState StateWithHeading(bool heading, AssignmentState items) {
  items.insert(items.begin(), heading ? kHeadingOn : kHeadingOff);
  return items;
}

bool HeadingOfState(const AssignmentState& state) {
  return !state.empty() && state.front() == kHeadingOn;
}

AssignmentState ItemsOfState(AssignmentState state) {
  if (!state.empty()) state.erase(state.begin());
  return state;
}

}  // namespace mirn
