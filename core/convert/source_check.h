// The check of a source before converting: what would not come out as the
// user expects. The batch command's --check prints it; the window shows it
// before writing, with the columns the destination items take.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/record_layout.h"
#include "core/read/conversion_source.h"
#include "core/read/source_reading.h"
#include "core/items/text_list.h"

namespace mirn {

// A source without records gives no assignment; the file name follows.
inline constexpr const char* kNoRecordsMessage = "変換元ファイルにレコードがありません．";

// The message for data's source when it holds no record (an empty file, or
// one whose only line was taken as the headings); nothing when it holds some.
std::optional<std::string> NoRecordsMessage(const ConversionSource& data);

// The message for data's records when they are no longer the file's: its
// mapped bytes were lost (the file shrank: they read as zero bytes now) or
// written since it was read, so that what a window shows of them is not the
// file. The reason, then the file name on a line of its own; nothing while
// the file is as it was read. Its conversion is refused (WriteDestFile).
std::optional<std::string> SourceChangedMessage(const ConversionSource& data);

// A record and a column of it (what the column means depends on the list).
struct RecordPlace {
  std::size_t record = 0;  // 1-based, as the window counts records
  std::size_t column = 0;
  bool operator==(const RecordPlace&) const = default;
};

// How many records are of a kind, and the first kFirstShownCount of them.
struct RecordPlaces {
  std::size_t count = 0;
  std::vector<RecordPlace> first;
  void Add(RecordPlace place);
};

struct SourceCheck {
  bool stopped = false;  // the progress callback stopped the check; the rest is partial
  SourceEncoding encoding = SourceEncoding::kCp932;
  std::vector<CharsetUse> card_charsets;  // contact cards' (SourceReading's)
  SourceKind source_kind = SourceKind::kText;
  std::string sheet_name;  // UTF-8, of a workbook's sheet read
  SourceRules rules = SourceRules::kMirn;
  std::size_t record_count = 0;
  std::size_t joined_records = 0;

  // Field counts under the conversion mode's rules: the least, the most
  // common (the smaller of equally common ones) and the most. An empty value
  // at the end of a line counts, though the comma rules make no field of it.
  std::size_t least_fields = 0;
  std::size_t common_fields = 0;
  std::size_t most_fields = 0;
  // Records whose field count is not the most common one; column = their
  // field count.
  RecordPlaces other_width;

  // Records that lack an assigned column: column = the first assigned column
  // beyond the record's last field plus one (the writer writes an empty value
  // and counts an error there). Only with assigned columns.
  RecordPlaces short_records;

  // Records holding an odd number of double quotes (a quoted value that goes
  // on past the line end); column = the field of the last quote. Under the
  // spreadsheet rules: records with a value whose quote never closes; column
  // = that field.
  RecordPlaces odd_quotes;

  // What the items' clean-up steps could not make right, looked for only
  // when an item joins columns or cleans its value (core/made_value_check.h);
  // column = the item's position (1-based), or for repeated records the
  // record repeated.
  RecordPlaces bad_postal;   // a postal-code item that is not "123-4567"
  RecordPlaces bad_postal7;  // a postal7 item that is not "1234567"
  RecordPlaces bad_phone;    // a phone item of fewer than 10 or more than 11 digits
  RecordPlaces empty_name;   // the item named 氏名 is empty
  RecordPlaces repeated;     // the same 氏名 and 住所 as an earlier record

  // What a destination kind other than the design's cannot hold as it
  // stands, per LayoutLimit (core/write/dest_layouts.h); column = the item's
  // position. The values are written as they are.
  std::array<RecordPlaces, kLayoutLimitCount> kind_limits;

  // Characters of a Unicode source that CP932 cannot hold (they became "〓").
  std::size_t unmapped_count = 0;
  std::vector<UnmappedCharacter> unmapped;

  // What the reader of a workbook or cards could not keep.
  std::vector<LeftOutNote> left_out;
  std::size_t left_out_count = 0;

  // Nothing to report: every record as wide as the others, none short of an
  // assigned column, no odd quotes, every character held.
  bool Clean() const;
  // Nothing that changes or loses a value: none short, no odd quotes, every
  // character held (records of another width alone do not count).
  bool Safe() const;
  // None of the values the steps could not make right.
  bool MadeValuesClean() const;
  // Nothing the destination kind cannot hold.
  bool KindValuesClean() const;
};

// Told the records checked so far of all, now and then; returning false
// stops the check.
using CheckProgress = std::function<bool(std::size_t records_done, std::size_t record_count)>;

// Checks data.SrcLines under data.ConvMode, with the facts the reading found
// in data.SrcReading. `assigned_columns` (0 = none) may be empty. Leaves
// data.SrcFields as it was.
SourceCheck CheckSource(const ConversionSource& data, const std::vector<std::size_t>& assigned_columns,
                        const CheckProgress& progress = {});

// The words of the report, each with {1}, {2}, ... where its values go: the
// windows' Japanese (kJapaneseReportWords), or the batch command's English.
struct ReportWords {
  std::string_view file_kind;      // the kind's name, then the sheet's
  std::string_view file_kind_sheet;
  std::string_view encoding;
  std::string_view rules;
  std::string_view records;
  std::string_view joined;
  std::string_view field_counts;   // least, most common, most
  std::string_view other_width;    // the common count, how many records
  std::string_view too_wide;       // the most
  std::string_view short_records;
  std::string_view odd_quotes;
  std::string_view unclosed_quotes;
  std::string_view bad_postal;
  std::string_view bad_postal7;
  std::string_view bad_phone;
  std::string_view empty_name;
  std::string_view repeated;
  std::array<std::string_view, kLayoutLimitCount> kind_limits;  // KindLimitHeadline, the count
  std::string_view unmapped;
  std::string_view left_out;
  std::string_view clean;
  // A place: the record ({1} of record or heading_line), then its column.
  std::string_view record;
  std::string_view heading_line;
  std::string_view width_place;     // a record of another width, its field count
  std::string_view short_place;     // the assigned column it lacks
  std::string_view field_place;     // the field of an odd quote
  std::string_view item_place;      // the item a step could not make right
  std::string_view repeated_place;  // the record it repeats
  std::string_view unmapped_place;  // record, field, the character, its U+ code
  std::string_view left_out_place;  // the note
  std::string_view more_places;
  std::string_view more_characters;
  std::string (*encoding_name)(SourceEncoding);
  std::string (*rules_name)(SourceRules);
  std::string_view (*kind_name)(SourceKind);
  std::string_view (*note_wording)(LeftOutKind);
  CharsetWords charsets;
};
extern const ReportWords kJapaneseReportWords;

// The report, one line of UTF-8 a string, the same in the window and the
// batch command. With `full`, the encoding, the record and field counts
// lead; otherwise only what needs attention is named.
std::vector<std::string> CheckReportLines(const SourceCheck& check, bool full,
                                          const ReportWords& words = kJapaneseReportWords);

// The lines that name the characters CP932 cannot hold: how many, then the
// first of them with record, field, the character and its U+ code.
std::vector<std::string> UnmappedReportLines(std::size_t count,
                                             const std::vector<UnmappedCharacter>& first,
                                             const ReportWords& words = kJapaneseReportWords);

// The lines that say what the reader of a workbook or cards could not keep:
// how many, then the first of them.
std::vector<std::string> LeftOutReportLines(std::size_t count, const std::vector<LeftOutNote>& first,
                                            const ReportWords& words = kJapaneseReportWords);

// What a destination kind cannot hold, as the check and the window word it:
// its headline, then {1}, how many (kJapaneseReportWords.kind_limits).
inline constexpr std::array<std::string_view, kLayoutLimitCount> kKindLimitLines{{
    "姓と名の間に空白がない氏名 (vCard の N は姓だけになります): {1}",
    "7 桁でない郵便番号 (vCard にはこのまま書きます): {1}",
    "シフトJIS にないバイトを含む値 (読めない文字になります): {1}",
}};

// The headline alone, as the check reports it:
// "姓と名の間に空白がない氏名 (vCard の N は姓だけになります): ".
constexpr std::string_view KindLimitHeadline(LayoutLimit limit) {
  std::string_view line = kKindLimitLines[static_cast<std::size_t>(limit)];
  line.remove_suffix(std::string_view("{1}").size());
  return line;
}

// The encoding a reading found, as the report and the window name it: the
// reader's own words where it has them (contact cards), else EncodingName.
std::string ReadingEncodingName(const SourceReading& reading);

// The name of a set of source rules as the windows and reports show it.
inline constexpr const char* kMirnRulesName = "Mirn の規則";
inline constexpr const char* kSheetRulesName = "表計算の規則 (RFC 4180)";
std::string RulesName(SourceRules rules);

}  // namespace mirn
