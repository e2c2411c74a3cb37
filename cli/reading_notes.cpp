/*
 * Turns what was recorded while a source was read into message lines, each opening with the
 * program's name and the source's. Nothing is printed here: the functions read the
 * ConversionSource and return text, and an empty result means there is nothing to say.
 * ReadingNotes sets the reading that was asked for against the one in SrcReading to tell which
 * choices were made automatically; the warning functions report left-out data, kind limits and odd
 * quotes.
 */
#include "cli/reading_notes.h"

#include "cli/messages.h"
#include "core/assignment/heading_choice.h"
#include "core/convert/source_check.h"
#include "core/convert/split_record.h"
#include "core/read/source_kind.h"

namespace mirn {
namespace {

std::string Prefix(const ConversionSource& data) { return "mirn-convert: " + data.SrcFileName + ": "; }

// The name of `encoding` in the message language.
std::string EncodingShown(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: return Say(Msg::kEncodingCp932);
    case SourceEncoding::kUtf8Bom: return Say(Msg::kEncodingUtf8Bom);
    default: return EncodingName(encoding);
  }
}

std::string RulesShown(SourceRules rules) {
  return Say(rules == SourceRules::kSheet ? Msg::kSheetRules : Msg::kMirnRules);
}

// The choices made for a text source.
std::vector<std::string> TextNotes(const ConversionSource& data, const SourceReading& asked) {
  const SourceReading& found = data.SrcReading;
  std::vector<std::string> notes;
  // Needs both: the encoding left on automatic and a result other than CP932. An encoding the user
  // named gives no note.
  if (asked.encoding == EncodingChoice::kAuto && found.found != SourceEncoding::kCp932) {
    notes.push_back(Prefix(data) + Say(Msg::kReadAsEncoding, {EncodingShown(found.found)}));
  }
  const bool sheet = found.rules_used == SourceRules::kSheet;
  if (asked.rules == RulesChoice::kAuto && sheet) {
    notes.push_back(Prefix(data) + Say(Msg::kReadByRules, {RulesShown(found.rules_used)}));
  }
  // From here on `asked` plays no part: these two notes appear even when encoding and rules were
  // both named.
  if (SheetRulesSplitAtTabs(data)) notes.push_back(Prefix(data) + Say(Msg::kSplitAtTabs));
  if (found.joined_records > 0) {
    notes.push_back(Prefix(data) +
                    Say(Msg::kJoinedRecords, {std::to_string(found.joined_records)}));
  }
  return notes;
}

}  // namespace

bool RecordOneLooksLikeHeadings(const ConversionSource& data) {
  // The fields of record 1 are examined only when it is not already taken as the heading.
  return !data.SrcReading.has_heading && LooksLikeHeadings(FirstRecordFields(data));
}

std::vector<std::string> ReadingNotes(const ConversionSource& data, const SourceReading& asked) {
  // A workbook's or contact cards' cells are fields already: neither an
  // encoding nor splitting rules were chosen for them.
  std::vector<std::string> notes;
  if (data.SrcReading.kind == SourceKind::kText) notes = TextNotes(data, asked);
  if (RecordOneLooksLikeHeadings(data)) notes.push_back(Prefix(data) + Say(Msg::kLooksLikeHeadings));
  return notes;
}

std::vector<std::string> LeftOutWarnings(const ConversionSource& data) {
  const SourceReading& found = data.SrcReading;
  std::vector<std::string> lines;
  for (const std::string& line : LeftOutReportLines(found.left_out_count, found.left_out,
                                                    ReportWordsOf(MessageLanguage()))) {
    lines.push_back(Prefix(data) + Say(Msg::kWarning, {line}));
  }
  return lines;
}

std::vector<std::string> KindLimitWarnings(const ConversionSource& data, const KindLimitPlaces& limits) {
  std::vector<std::string> lines;
  for (std::size_t limit = 0; limit < kLayoutLimitCount; ++limit) {
    // `limits` is indexed by the value of LayoutLimit, so the two must keep the same order. A
    // limit met at 3 places gives one line, with the 3 and the record and column of the first.
    const LimitPlaces& places = limits[limit];
    if (places.count == 0) continue;
    lines.push_back(
        Prefix(data) +
        Say(Msg::kKindLimit,
            {InMessageLanguage(std::string(KindLimitHeadline(static_cast<LayoutLimit>(limit)))),
             std::to_string(places.count), std::to_string(places.first.record),
             std::to_string(places.first.column)}));
  }
  return lines;
}

// The counting is done by the caller; `count` and `first` go into the message as given.
std::string OddQuotesWarning(const ConversionSource& data, std::size_t count, std::size_t first) {
  // Quotes in a cell are data, whatever their number.
  if (count == 0 || data.SrcReading.kind != SourceKind::kText) return {};
  return Prefix(data) + Say(Msg::kOddQuotes, {std::to_string(count), std::to_string(first),
                                             Say(Msg::kOddQuotesAdvice)});
}

}  // namespace mirn
