#include "core/convert/source_check.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/text/cp932.h"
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
  const bool comma_rules = splitting.rules == SourceRules::kMirn && separator != '\t' &&
                           line.find('\t') == std::string_view::npos;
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
    if (unclosed != 0 || raw.empty() || raw[0] != '"') return;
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

std::optional<std::string> NoRecordsMessage(const ConversionSource& data) {
  if (data.SrcLineCount() > 0) return std::nullopt;
  return kNoRecordsMessage + data.SrcFileName;
}

void RecordPlaces::Add(RecordPlace place) {
  ++count;
  if (first.size() < kFirstShownCount) first.push_back(place);
}

bool SourceCheck::Clean() const {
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

const char* KindLimitHeadline(LayoutLimit limit) {
  switch (limit) {
    case LayoutLimit::kNameUnsplit:
      return "姓と名の間に空白がない氏名 (vCard の N は姓だけになります): ";
    case LayoutLimit::kPostalNotSeven:
      return "7 桁でない郵便番号 (vCard にはこのまま書きます): ";
    case LayoutLimit::kUndefinedBytes:
      return "シフトJIS にないバイトを含む値 (読めない文字になります): ";
  }
  return "";
}

bool SourceCheck::Safe() const {
  return short_records.count == 0 && odd_quotes.count == 0 && unmapped_count == 0 &&
         left_out_count == 0;
}

SourceCheck CheckSource(const ConversionSource& data, const std::vector<std::size_t>& assigned_columns,
                        const CheckProgress& progress) {
  SourceCheck check;
  check.encoding = data.SrcReading.found;
  check.encoding_name = ReadingEncodingName(data.SrcReading);
  check.kind = SourceKindText(data.SrcReading.kind, data.SrcReading.sheet_name);
  check.rules = SplittingOf(data).rules;
  check.record_count = data.SrcLineCount();
  check.joined_records = data.SrcReading.joined_records;
  check.unmapped_count = data.SrcReading.unmapped_count;
  check.unmapped = data.SrcReading.unmapped;
  check.left_out = data.SrcReading.left_out;
  check.left_out_count = data.SrcReading.left_out_count;

  const Splitting splitting = SplittingOf(data);
  const std::size_t widest_assigned =
      assigned_columns.empty() ? 0 : *std::max_element(assigned_columns.begin(),
                                                       assigned_columns.end());
  std::vector<std::size_t> widths(check.record_count);
  std::map<std::size_t, std::size_t> records_of_width;
  FieldList fields;
  // Told every few thousand records: often enough for a dialog, seldom
  // enough to cost nothing.
  constexpr std::size_t kProgressEvery = 1 << 14;
  for (std::size_t r = 1; r <= check.record_count; ++r) {
    if (progress && r % kProgressEvery == 0 && !progress(r, check.record_count)) {
      check.stopped = true;
      return check;
    }
    const std::string_view line = data.SrcLines[r];
    SplitLine(line, splitting.separator, fields, splitting.rules, 0);  // only their number is needed
    const std::size_t width = fields.count();
    widths[r - 1] = RecordWidth(line, splitting, width);
    ++records_of_width[widths[r - 1]];
    if (widest_assigned > width + 1) {
      for (const std::size_t c : assigned_columns) {
        if (c > width + 1) {
          check.short_records.Add({r, c});
          break;
        }
      }
    }
    if (splitting.rules == SourceRules::kSheet) {
      if (const std::size_t field = UnclosedSheetField(line, splitting.separator)) {
        check.odd_quotes.Add({r, field});
      }
    } else if (QuoteCount(line) % 2 != 0 && check.kind.empty()) {
      // (A cell's quotes are data, whatever their number.)
      check.odd_quotes.Add({r, FieldAtOffset(line, line.rfind('"'), splitting.separator)});
    }
  }
  if (!records_of_width.empty()) {
    check.least_fields = records_of_width.begin()->first;
    check.most_fields = records_of_width.rbegin()->first;
    std::size_t most_records = 0;
    for (const auto& [width, records] : records_of_width) {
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

std::string EncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: return "シフトJIS (CP932)";
    case SourceEncoding::kUtf8: return "UTF-8";
    case SourceEncoding::kUtf8Bom: return "UTF-8 (BOM 付き)";
    case SourceEncoding::kUtf16Le: return "UTF-16LE";
    case SourceEncoding::kUtf16Be: return "UTF-16BE";
  }
  return "";
}

std::string ReadingEncodingName(const SourceReading& reading) {
  return reading.found_name.empty() ? EncodingName(reading.found) : reading.found_name;
}

std::string RulesName(SourceRules rules) {
  return rules == SourceRules::kSheet ? kSheetRulesName : kMirnRulesName;
}

namespace {

std::string CodePointText(char32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

std::string RecordText(std::size_t record) {
  return record == 0 ? std::string("見出し行") : std::to_string(record) + " 件目";
}

// "  12 件目 3 列目" lines for the first places, and "  ... ほか N 件" after them.
void AddPlaces(const RecordPlaces& places, const char* column_word,
               std::vector<std::string>& lines) {
  for (const RecordPlace& place : places.first) {
    lines.push_back("  " + RecordText(place.record) + " " + std::to_string(place.column) +
                    column_word);
  }
  if (places.count > places.first.size()) {
    lines.push_back("  ほか " + std::to_string(places.count - places.first.size()) + " 件");
  }
}

}  // namespace

std::vector<std::string> UnmappedReportLines(std::size_t count,
                                             const std::vector<UnmappedCharacter>& first) {
  std::vector<std::string> lines;
  if (count == 0) return lines;
  lines.push_back("シフトJIS にない文字 (〓 に置き換え): " + std::to_string(count));
  for (const UnmappedCharacter& c : first) {
    lines.push_back("  " + RecordText(c.record) + " " + std::to_string(c.field) + " 列目 " +
                    Utf8FromCodePoint(c.code_point) + " (" + CodePointText(c.code_point) + ")");
  }
  if (count > first.size()) {
    lines.push_back("  ほか " + std::to_string(count - first.size()) + " 文字");
  }
  return lines;
}

std::vector<std::string> LeftOutReportLines(std::size_t count,
                                            const std::vector<std::string>& first) {
  std::vector<std::string> lines;
  if (count == 0) return lines;
  lines.push_back("読み取れなかった、またはそのままでは読めなかった箇所: " + std::to_string(count));
  for (const std::string& line : first) lines.push_back("  " + line);
  if (count > first.size()) lines.push_back("  ほか " + std::to_string(count - first.size()) + " 件");
  return lines;
}

std::vector<std::string> CheckReportLines(const SourceCheck& check, bool full) {
  std::vector<std::string> lines;
  if (full) {
    if (!check.kind.empty()) lines.push_back("ファイルの種類: " + check.kind);
    lines.push_back("文字コード: " +
                    (check.encoding_name.empty() ? EncodingName(check.encoding)
                                                 : check.encoding_name));
    // A CP932 source under the program's own rules reads as it always did.
    if (check.rules == SourceRules::kSheet) {
      lines.push_back("区切りの規則: " + RulesName(check.rules));
    }
    lines.push_back("レコード数: " + std::to_string(check.record_count));
    if (check.joined_records > 0) {
      lines.push_back("改行を含む値をつないだレコード: " + std::to_string(check.joined_records));
    }
    lines.push_back("項目数: 最少 " + std::to_string(check.least_fields) + "、最も多いのは " +
                    std::to_string(check.common_fields) + "、最大 " +
                    std::to_string(check.most_fields));
    if (check.other_width.count > 0) {
      lines.push_back("項目数が " + std::to_string(check.common_fields) +
                      " でないレコード: " + std::to_string(check.other_width.count));
      AddPlaces(check.other_width, " 項目", lines);
    }
    if (check.most_fields > kMaxMarkerColumn) {
      // No item can take a column past 99.
      lines.push_back("99 列を超えるレコードがあります（最大 " + std::to_string(check.most_fields) +
                      " 項目）。100 列目から後は変換できません。");
    }
  }
  if (check.short_records.count > 0) {
    lines.push_back("割り付けた列がないレコード: " + std::to_string(check.short_records.count));
    AddPlaces(check.short_records, " 列目がありません", lines);
  }
  if (check.odd_quotes.count > 0) {
    lines.push_back((check.rules == SourceRules::kSheet ? "引用符 (\") が閉じていないレコード: "
                                                        : "引用符 (\") の数が奇数のレコード: ") +
                    std::to_string(check.odd_quotes.count));
    AddPlaces(check.odd_quotes, " 列目", lines);
  }
  const auto add = [&lines](const RecordPlaces& places, const char* headline,
                            const char* column_word) {
    if (places.count == 0) return;
    lines.push_back(headline + std::to_string(places.count));
    AddPlaces(places, column_word, lines);
  };
  add(check.bad_postal, "郵便番号 (123-4567) にならない値: ", " 番目の項目");
  add(check.bad_postal7, "郵便番号 (1234567) にならない値: ", " 番目の項目");
  add(check.bad_phone, "電話番号の桁数が 10 桁か 11 桁でない値: ", " 番目の項目");
  add(check.empty_name, "氏名が空のレコード: ", " 番目の項目");
  add(check.repeated, "氏名と住所が前のレコードと同じレコード: ", " 件目と同じ");
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    add(check.kind_limits[limit], KindLimitHeadline(static_cast<LayoutLimit>(limit)),
        " 番目の項目");
  }
  const std::vector<std::string> unmapped = UnmappedReportLines(check.unmapped_count,
                                                               check.unmapped);
  lines.insert(lines.end(), unmapped.begin(), unmapped.end());
  const std::vector<std::string> left_out = LeftOutReportLines(check.left_out_count,
                                                              check.left_out);
  lines.insert(lines.end(), left_out.begin(), left_out.end());
  if (full && check.Clean()) lines.push_back("問題はありません。");
  return lines;
}

}  // namespace mirn
