#include "cli/reading_notes.h"

#include "core/assign/heading_choice.h"
#include "core/convert/source_check.h"
#include "core/convert/split_record.h"
#include "core/read/source_kind.h"

namespace mirn {
namespace {

std::string Prefix(const SharedData& data) { return "mirn-convert: " + data.SrcFileName + ": "; }

// The choices made for a text source.
std::vector<std::string> TextNotes(const SharedData& data, const SourceReading& asked) {
  const SourceReading& found = data.SrcReading;
  std::vector<std::string> notes;
  if (asked.encoding == EncodingChoice::kAuto && found.found != SourceEncoding::kCp932) {
    notes.push_back(Prefix(data) + "文字コード " + EncodingName(found.found) +
                    " として読みました（--encoding で変えられます）");
  }
  const bool sheet = found.rules_used == SourceRules::kSheet;
  if (asked.rules == RulesChoice::kAuto && sheet) {
    notes.push_back(Prefix(data) + RulesName(found.rules_used) +
                    " で読みました（--rules mirn で Mirn の規則）");
  }
  if (SheetRulesSplitAtTabs(data)) {
    notes.push_back(Prefix(data) + "1 行目が TAB で区切られているので、TAB で区切りました");
  }
  if (found.joined_records > 0) {
    notes.push_back(Prefix(data) + "改行を含む値のあるレコード " +
                    std::to_string(found.joined_records) +
                    " 件を、改行を空白に置き換えて 1 行にしました");
  }
  return notes;
}

}  // namespace

bool RecordOneLooksLikeHeadings(const SharedData& data) {
  return !data.SrcReading.has_heading && LooksLikeHeadings(FirstRecordFields(data));
}

std::vector<std::string> ReadingNotes(const SharedData& data, const SourceReading& asked) {
  // A workbook's or contact cards' cells are fields already: neither an
  // encoding nor splitting rules were chosen for them.
  std::vector<std::string> notes;
  if (data.SrcReading.kind == SourceKind::kText) notes = TextNotes(data, asked);
  if (RecordOneLooksLikeHeadings(data)) notes.push_back(Prefix(data) + kLooksLikeHeadingsHint);
  return notes;
}

std::vector<std::string> LeftOutWarnings(const SharedData& data) {
  const SourceReading& found = data.SrcReading;
  std::vector<std::string> lines;
  for (const std::string& line : LeftOutReportLines(found.left_out_count, found.left_out)) {
    lines.push_back(Prefix(data) + "警告: " + line);
  }
  return lines;
}

std::vector<std::string> KindLimitWarnings(const SharedData& data, const KindLimitPlaces& limits) {
  std::vector<std::string> lines;
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    const LimitPlaces& places = limits[limit];
    if (places.count == 0) continue;
    lines.push_back(Prefix(data) + "警告: " + KindLimitHeadline(static_cast<LayoutLimit>(limit)) +
                    std::to_string(places.count) + " 件（最初は " +
                    std::to_string(places.first.record) + " 件目の " +
                    std::to_string(places.first.column) + " 番目の項目）");
  }
  return lines;
}

std::string OddQuotesWarning(const SharedData& data, std::size_t count, std::size_t first) {
  // Quotes in a cell are data, whatever their number.
  if (count == 0 || data.SrcReading.kind != SourceKind::kText) return {};
  return Prefix(data) + "警告: 引用符 (\") の数が奇数のレコードが " + std::to_string(count) +
         " 件あります（最初は " + std::to_string(first) +
         " 件目）。" + kOddQuotesHint;
}

}  // namespace mirn
