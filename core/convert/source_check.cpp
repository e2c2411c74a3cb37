/*
 * Tests a source record by record and words the findings as report lines. CheckSource copies what
 * the reading already found into a SourceCheck, then splits every record to add the field counts,
 * the records short of an assigned column and the odd or unclosed quotes. Clean and Safe judge
 * that result from its counts, and CheckReportLines turns it into text through a ReportWords
 * table, so another language needs another table and no other code. Lists of places keep a full
 * count beside a limited number of examples, and the report states the difference as a closing
 * "more" line.
 */
#include "core/convert/source_check.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/text/cp932.h"
#include "core/text/fill_in.h"
#include "core/fields/field_position.h"
#include "core/items/item_texts.h"
#include "core/read/source_kind.h"
#include "core/fields/split_line.h"
#include "core/convert/split_record.h"

namespace mirn {

namespace {

// The width of a record for the field counts. The comma rules make no field
// of an empty value at the end of a line ("a,b," has two fields), yet such a
// record is as wide as "a,b,c": its closing comma counts.
std::size_t RecordWidth(std::string_view line, Splitting splitting, std::size_t field_count) {
  const char separator = splitting.separator;
  // A tab anywhere in the line turns the closing-comma rule off, even when the separator is a
  // comma.
  const bool comma_rules = splitting.rules == SourceRules::kMirn && separator != '\t' &&
                           line.find('\t') == std::string_view::npos;
  // The last comma must lie in the last counted field, which shows that it closes that field and
  // that the split made none after it. In "a,b," the split gives 2 fields and the comma at offset
  // 3 belongs to field 2, so the width is 3.
  if (comma_rules && !line.empty() && line.back() == ',' &&
      FieldAtOffset(line, line.size() - 1, separator) == field_count) {
    return field_count + 1;
  }
  return field_count;
}

// The field of the first value whose quote never closes under the spreadsheet
// rules (0: none); such a value ran to the end of its line.
std::size_t UnclosedSheetField(std::string_view line, char separator) {
  std::size_t field = 0;
  std::size_t unclosed = 0;
  ScanSheetFields(line, separator, kAllFields, [&](std::string_view raw) {
    ++field;
    // Only a value that begins with a quote counts as quoted. Once an unclosed one is found, the
    // later values are passed over, so the first stays the answer.
    if (unclosed != 0 || raw.empty() || raw[0] != '"') return;
    // Steps from quote to quote: a doubled quote is data and both halves are skipped, a single one
    // closes the value. In "\"a\"\"b" the quote at 2 is paired with the one at 3, the search goes
    // on from 4, finds none, and the value is unclosed.
    for (std::size_t i = 1;; i += 2) {
      i = raw.find('"', i);
      if (i == std::string_view::npos) {
        unclosed = field;
        return;
      }
      if (i + 1 >= raw.size() || raw[i + 1] != '"') return;
    }
  });
  return unclosed;
}

}  // namespace

std::optional<std::string> SourceChangedMessage(const ConversionSource& data) {
  if (!data.SrcLines.source_changed()) return std::nullopt;
  return OwnFileError(FileErrorCode::kSourceChanged).Japanese() + "\n" + data.SrcFileName;
}

std::optional<std::string> NoRecordsMessage(const ConversionSource& data) {
  if (data.SrcLineCount() > 0) return std::nullopt;
  return kNoRecordsMessage + data.SrcFileName;
}

void RecordPlaces::Add(RecordPlace place) {
  ++count;
  // The count goes up even when the place is not kept, so count is never less than first.size()
  // and the rest can be told by subtraction.
  if (first.size() < kFirstShownCount) first.push_back(place);
}

bool SourceCheck::Clean() const {
  // The limit on most_fields is needed beside other_width: a source whose records are all equally
  // wide has no odd widths, yet may be too wide for the items.
  return Safe() && MadeValuesClean() && KindValuesClean() && other_width.count == 0 &&
         most_fields <= kMaxMarkerColumn;
}

bool SourceCheck::MadeValuesClean() const {
  return bad_postal.count == 0 && bad_postal7.count == 0 && bad_phone.count == 0 && empty_name.count == 0 &&
         repeated.count == 0;
}

bool SourceCheck::KindValuesClean() const {
  for (const RecordPlaces& places : kind_limits) {
    if (places.count > 0) return false;
  }
  return true;
}

bool SourceCheck::Safe() const {
  return short_records.count == 0 && odd_quotes.count == 0 && unmapped_count == 0 &&
         left_out_count == 0;
}

// Fills the lists that come from splitting alone. The postal, phone, name, repeat and kind-limit
// lists stay empty here, so MadeValuesClean and KindValuesClean hold for the result as returned,
// until something is added to those lists.
SourceCheck CheckSource(const ConversionSource& data, const std::vector<std::size_t>& assigned_columns,
                        const CheckProgress& progress) {
  SourceCheck check;
  check.encoding = data.SrcReading.found;
  check.card_charsets = data.SrcReading.card_charsets;
  check.source_kind = data.SrcReading.kind;
  if (IsWorkbook(check.source_kind)) check.sheet_name = data.SrcReading.sheet_name;
  check.rules = SplittingOf(data).rules;
  check.record_count = data.SrcLineCount();
  check.joined_records = data.SrcReading.joined_records;
  check.unmapped_count = data.SrcReading.unmapped_count;
  check.unmapped = data.SrcReading.unmapped;
  check.left_out = data.SrcReading.left_out;
  check.left_out_count = data.SrcReading.left_out_count;

  const Splitting splitting = SplittingOf(data);
  // max_element of an empty list gives its end, which must not be dereferenced. The 0 used instead
  // can never exceed width + 1, so the test for short records is then off.
  const std::size_t widest_assigned =
      assigned_columns.empty() ? 0 : *std::max_element(assigned_columns.begin(),
                                                       assigned_columns.end());
  // Every width is kept because the most common one is known only after the last record, and
  // other_width is measured against it.
  std::vector<std::size_t> widths(check.record_count);
  std::map<std::size_t, std::size_t> records_of_width;
  FieldList fields;
  // Told every few thousand records: often enough for a dialog, seldom
  // enough to cost nothing.
  constexpr std::size_t kProgressEvery = 1 << 14;
  std::string decoded;  // a record of a UTF-8 source
  for (std::size_t r = 1; r <= check.record_count; ++r) {
    // The call comes before record r is checked, and a source of fewer than 16384 records makes
    // none. After a stop the quote and short-record lists cover only the records before r, and the
    // field counts are still 0, so read stopped before relying on Clean or Safe.
    if (progress && r % kProgressEvery == 0 && !progress(r, check.record_count)) {
      check.stopped = true;
      return check;
    }
    // Use line only until the next call of Record, which is handed the same decoded buffer.
    const std::string_view line = data.SrcLines.Record(r, decoded);
    SplitLine(line, splitting.separator, fields, splitting.rules, 0);  // only their number is needed
    const std::size_t width = fields.count();
    widths[r - 1] = RecordWidth(line, splitting, width);
    ++records_of_width[widths[r - 1]];
    // Compares with the split's own count, not with RecordWidth, and lets one column past the end
    // go by: a record "a,b" has 2 fields, so column 3 passes and column 4 is reported. Testing the
    // widest column first spares most records the loop.
    if (widest_assigned > width + 1) {
      for (const std::size_t c : assigned_columns) {
        if (c > width + 1) {
          check.short_records.Add({r, c});
          // One place a record is enough. It is the first column in the order of assigned_columns,
          // not the smallest: for {5, 4} and a record of 2 fields, 5 is named.
          break;
        }
      }
    }
    // The spreadsheet rules look at each value's own quotes, since a stray quote inside an
    // unquoted value leaves nothing open there. The other rules only count the quotes of the whole
    // record.
    if (splitting.rules == SourceRules::kSheet) {
      if (const std::size_t field = UnclosedSheetField(line, splitting.separator)) {
        check.odd_quotes.Add({r, field});
      }
    } else if (QuoteCount(line) % 2 != 0 && check.source_kind == SourceKind::kText) {
      // (A cell's quotes are data, whatever their number.)
      check.odd_quotes.Add({r, FieldAtOffset(line, line.rfind('"'), splitting.separator)});
    }
  }
  // Without records the three field counts stay 0; begin() and rbegin() of an empty map must not
  // be read.
  if (!records_of_width.empty()) {
    check.least_fields = records_of_width.begin()->first;
    check.most_fields = records_of_width.rbegin()->first;
    std::size_t most_records = 0;
    for (const auto& [width, records] : records_of_width) {
      // The map runs from narrow to wide, so the strict comparison keeps the smaller of two
      // equally common widths: with 5 records of 3 fields and 5 of 4, the common width is 3.
      if (records > most_records) {
        most_records = records;
        check.common_fields = width;
      }
    }
    for (std::size_t r = 1; r <= check.record_count; ++r) {
      if (widths[r - 1] != check.common_fields) check.other_width.Add({r, widths[r - 1]});
    }
  }
  return check;
}

std::string ReadingEncodingName(const SourceReading& reading) {
  return reading.card_charsets.empty() ? EncodingName(reading.found) : CharsetsText(reading.card_charsets);
}

std::string RulesName(SourceRules rules) {
  return rules == SourceRules::kSheet ? kSheetRulesName : kMirnRulesName;
}

std::string_view SourceKindWords(SourceKind kind) { return SourceKindName(kind); }

// The initializers must keep the order in which ReportWords declares its members. The table holds
// views and function pointers and owns no text; literals last as long as the program, and any
// other table needs strings that outlive its use.
const ReportWords kJapaneseReportWords = {
    .file_kind = "ファイルの種類: {1}",
    .file_kind_sheet = "ファイルの種類: {1} シート: {2}",
    .encoding = "文字コード: {1}",
    .rules = "区切りの規則: {1}",
    .records = "レコード数: {1}",
    .joined = "改行を含む値をつないだレコード: {1}",
    .field_counts = "項目数: 最少 {1}、最も多いのは {2}、最大 {3}",
    .other_width = "項目数が {1} でないレコード: {2}",
    .too_wide = "99 列を超えるレコードがあります（最大 {1} 項目）。100 列目から後は変換できません。",
    .short_records = "割り付けた列がないレコード: {1}",
    .odd_quotes = "引用符 (\") の数が奇数のレコード: {1}",
    .unclosed_quotes = "引用符 (\") が閉じていないレコード: {1}",
    .bad_postal = "郵便番号 (123-4567) にならない値: {1}",
    .bad_postal7 = "郵便番号 (1234567) にならない値: {1}",
    .bad_phone = "電話番号の桁数が 10 桁か 11 桁でない値: {1}",
    .empty_name = "氏名が空のレコード: {1}",
    .repeated = "氏名と住所が前のレコードと同じレコード: {1}",
    .kind_limits = kKindLimitLines,
    .unmapped = "シフトJIS にない文字 (〓 に置き換え): {1}",
    .left_out = "読み取れなかった、またはそのままでは読めなかった箇所: {1}",
    .clean = "問題はありません。",
    .record = "{1} 件目",
    .heading_line = "見出し行",
    .width_place = "  {1} {2} 項目",
    .short_place = "  {1} {2} 列目がありません",
    .field_place = "  {1} {2} 列目",
    .item_place = "  {1} {2} 番目の項目",
    .repeated_place = "  {1} {2} 件目と同じ",
    .unmapped_place = "  {1} {2} 列目 {3} ({4})",
    .left_out_place = "  {1}",
    .more_places = "  ほか {1} 件",
    .more_characters = "  ほか {1} 文字",
    .encoding_name = EncodingName,
    .rules_name = RulesName,
    .kind_name = SourceKindWords,
    .note_wording = JapaneseWording,
    .charsets = kJapaneseCharsetWords,
};

namespace {

std::string CodePointText(char32_t code_point) {
  char buffer[16];
  // Pads to four digits and lets longer codes run on: U+0041, U+1F600. The longest result, eight
  // digits after "U+", fits the buffer with its end mark.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

std::string Number(std::size_t n) { return std::to_string(n); }

std::string RecordText(std::size_t record, const ReportWords& words) {
  // Record 0 stands for the heading line; the places CheckSource adds start at 1.
  return record == 0 ? std::string(words.heading_line) : FillIn(words.record, {Number(record)});
}

// A line for each of the first places, and "  ほか N 件" after them.
void AddPlaces(const RecordPlaces& places, std::string_view place_words, const ReportWords& words,
               std::vector<std::string>& lines) {
  for (const RecordPlace& place : places.first) {
    // The record's text is always {1} and the column {2}; what the column means is left to
    // place_words.
    lines.push_back(FillIn(place_words, {RecordText(place.record, words), Number(place.column)}));
  }
  // Both are unsigned, so the comparison also keeps the subtraction from wrapping. With 25 places
  // counted and 10 kept, the line tells of 15 more.
  if (places.count > places.first.size()) {
    lines.push_back(FillIn(words.more_places, {Number(places.count - places.first.size())}));
  }
}

}  // namespace

std::vector<std::string> UnmappedReportLines(std::size_t count,
                                             const std::vector<UnmappedCharacter>& first,
                                             const ReportWords& words) {
  std::vector<std::string> lines;
  // Nothing found gives no headline either, so a caller can append the result without a test of
  // its own.
  if (count == 0) return lines;
  lines.push_back(FillIn(words.unmapped, {Number(count)}));
  for (const UnmappedCharacter& c : first) {
    lines.push_back(FillIn(words.unmapped_place,
                           {RecordText(c.record, words), Number(c.field),
                            Utf8FromCodePoint(c.code_point), CodePointText(c.code_point)}));
  }
  if (count > first.size()) {
    lines.push_back(FillIn(words.more_characters, {Number(count - first.size())}));
  }
  return lines;
}

std::vector<std::string> LeftOutReportLines(std::size_t count, const std::vector<LeftOutNote>& first,
                                            const ReportWords& words) {
  std::vector<std::string> lines;
  if (count == 0) return lines;
  lines.push_back(FillIn(words.left_out, {Number(count)}));
  for (const LeftOutNote& note : first) {
    // The wording is looked up by each note's kind, and the encoding names come from the same
    // table, so a note reads in the language of the rest of the report.
    lines.push_back(FillIn(words.left_out_place,
                           {NoteInWording(note, words.note_wording(note.kind), words.encoding_name)}));
  }
  if (count > first.size()) {
    lines.push_back(FillIn(words.more_places, {Number(count - first.size())}));
  }
  return lines;
}

std::vector<std::string> CheckReportLines(const SourceCheck& check, bool full,
                                          const ReportWords& words) {
  std::vector<std::string> lines;
  // The values are views, often of strings made in the call itself. Those live until the call's
  // statement ends, by which time FillIn's text is in lines; the views must not be kept longer.
  const auto line = [&lines](std::string_view wording, std::initializer_list<std::string_view> values) {
    lines.push_back(FillIn(wording, values));
  };
  if (full) {
    if (check.source_kind != SourceKind::kText) {
      const std::string kind(words.kind_name(check.source_kind));
      if (check.sheet_name.empty()) {
        line(words.file_kind, {kind});
      } else {
        line(words.file_kind_sheet, {kind, check.sheet_name});
      }
    }
    line(words.encoding, {check.card_charsets.empty() ? words.encoding_name(check.encoding)
                                                      : CharsetsText(check.card_charsets, words.charsets)});
    // A CP932 source under the program's own rules reads as it always did.
    if (check.rules == SourceRules::kSheet) line(words.rules, {words.rules_name(check.rules)});
    line(words.records, {Number(check.record_count)});
    if (check.joined_records > 0) line(words.joined, {Number(check.joined_records)});
    line(words.field_counts,
         {Number(check.least_fields), Number(check.common_fields), Number(check.most_fields)});
    // The widths are told only in the full report, though Clean counts them: an empty short report
    // does not mean that Clean() holds.
    if (check.other_width.count > 0) {
      line(words.other_width, {Number(check.common_fields), Number(check.other_width.count)});
      AddPlaces(check.other_width, words.width_place, words, lines);
    }
    // No item can take a column past 99.
    if (check.most_fields > kMaxMarkerColumn) line(words.too_wide, {Number(check.most_fields)});
  }
  const auto add = [&](const RecordPlaces& places, std::string_view headline,
                       std::string_view place_words) {
    if (places.count == 0) return;
    line(headline, {Number(places.count)});
    AddPlaces(places, place_words, words, lines);
  };
  add(check.short_records, words.short_records, words.short_place);
  // The headline follows the same choice of rules as CheckSource, because the list holds unclosed
  // values in one case and odd quote counts in the other.
  add(check.odd_quotes, check.rules == SourceRules::kSheet ? words.unclosed_quotes : words.odd_quotes,
      words.field_place);
  add(check.bad_postal, words.bad_postal, words.item_place);
  add(check.bad_postal7, words.bad_postal7, words.item_place);
  add(check.bad_phone, words.bad_phone, words.item_place);
  add(check.empty_name, words.empty_name, words.item_place);
  add(check.repeated, words.repeated, words.repeated_place);
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    // One index serves the counts and their headlines, so both arrays must keep the order of
    // LayoutLimit.
    add(check.kind_limits[limit], words.kind_limits[limit], words.item_place);
  }
  const std::vector<std::string> unmapped = UnmappedReportLines(check.unmapped_count,
                                                               check.unmapped, words);
  lines.insert(lines.end(), unmapped.begin(), unmapped.end());
  const std::vector<std::string> left_out = LeftOutReportLines(check.left_out_count,
                                                              check.left_out, words);
  lines.insert(lines.end(), left_out.begin(), left_out.end());
  // Said only in the full report; the short one of a source with nothing to name is an empty list.
  if (full && check.Clean()) lines.push_back(std::string(words.clean));
  return lines;
}

}  // namespace mirn
