#include "core/commands/table_source.h"

#include <algorithm>

#include "core/commands/take_source_bytes.h"
#include "core/sheets/vcard.h"

namespace mirn {

std::optional<std::size_t> SheetIndex(const std::string& wanted,
                                      const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) return i;
  }
  if (!wanted.empty() && wanted.size() <= 6 &&
      wanted.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t number = std::stoul(wanted);
    if (number >= 1 && number <= names.size()) return number - 1;
  }
  return std::nullopt;
}

namespace {

// Reads the cells of `bytes` into `table` and what was found into *found
// (the heading line not yet taken): the first sheet unless another is
// named or, with `desktop`, chosen. kRefused comes with *message.
// `cards`, when given, is the file of cards read where it lies; a read of
// it that failed is kRefused without a message.
TableOutcome ReadTable(const SourceReading& reading, const WorkbookBytes& bytes, SourceKind kind,
                       Desktop* desktop, TableBuilder& table, SourceReading* found,
                       bool* heading, std::string* message, const WorkbookLimits& limits,
                       const CardFile* cards = nullptr) {
  *found = reading;
  found->kind = kind;
  found->sheet_name.clear();
  found->sheet_names.clear();
  found->found = SourceEncoding::kUtf8;
  found->card_charsets.clear();
  // The records hold the cells TAB-joined for the program's own rules.
  found->rules_used = SourceRules::kMirn;
  found->bare_utf8_answer = ReadingAnswer::kAsk;
  found->join_answer = ReadingAnswer::kAsk;
  *heading = reading.heading;
  if (kind == SourceKind::kVcard) {
    const std::optional<CardsRead> read =
        cards != nullptr ? ReadVcardFile(*cards, table) : ReadVcards(bytes.held, table);
    if (!read) return TableOutcome::kRefused;
    *heading = true;
    found->found = read->encoding;
    found->card_charsets = read->charsets;
    return TableOutcome::kRead;
  }
  // The first sheet, unless another is named or chosen: read as its
  // names are listed, in one pass where the format allows.
  const bool first_sheet = reading.sheet.empty() && !reading.ask_sheet;
  const SheetNames sheets = first_sheet
                                ? ReadWorkbookSheetAndNames(bytes, kind, 0, table, limits)
                                : WorkbookSheetNames(bytes, kind, limits);
  WorkbookError error = sheets.error;
  if (error == WorkbookError::kNone && sheets.names.empty()) error = WorkbookError::kNoSheet;
  if (error != WorkbookError::kNone) {
    *message = WorkbookErrorMessage(error);
    return TableOutcome::kRefused;
  }
  std::size_t sheet = 0;
  if (!reading.sheet.empty()) {
    const std::optional<std::size_t> named = SheetIndex(reading.sheet, sheets.names);
    if (!named) {
      *message = WorkbookErrorMessage(WorkbookError::kNoSheet) + "「" + reading.sheet +
                 "」\nシート:";
      for (std::size_t i = 0; i < sheets.names.size(); ++i) {
        *message += "\n" + std::to_string(i + 1) + ": " + sheets.names[i];
      }
      return TableOutcome::kRefused;
    }
    sheet = *named;
  } else if (reading.ask_sheet && sheets.names.size() > 1 && desktop != nullptr) {
    const std::optional<std::size_t> chosen = desktop->ChooseEntry(kSheetQuestion, sheets.names);
    if (!chosen || *chosen >= sheets.names.size()) return TableOutcome::kCancelled;
    sheet = *chosen;
  }
  if (!first_sheet) error = ReadWorkbookSheet(bytes, kind, sheet, table, limits);
  if (error != WorkbookError::kNone) {
    *message = WorkbookErrorMessage(error);
    return TableOutcome::kRefused;
  }
  found->sheet_name = sheets.names[sheet];
  found->sheet_names = sheets.names;
  return TableOutcome::kRead;
}

// What the table's reading left besides its records: its notes and the
// characters CP932 cannot hold, placed as the window counts records.
void TakeNotes(TableText& text, SourceReading& found) {
  found.joined_records = 0;
  found.unmapped_count = text.unmapped_count;
  found.left_out = std::move(text.left_out);
  found.left_out_count = text.left_out_count;
  found.unmapped.clear();
  for (const UnmappedCell& cell : text.first_unmapped) {
    // Records count as the window counts them: the heading line is 0.
    found.unmapped.push_back({found.has_heading ? cell.row : cell.row + 1, cell.column + 1,
                              cell.code_point});
  }
}

// The rows of a table going to the converting threads, the heading row
// (when there is one) kept apart.
class RowsToPieces : public TableRows {
 public:
  RowsToPieces(RecordPieces& pieces, bool heading) : pieces_(pieces), heading_(heading) {}

  void Rows(std::string_view text, std::size_t rows) override {
    if (heading_ && !heading_taken_) {
      heading_taken_ = true;
      const std::size_t end = text.find('\n');
      heading_line_.assign(text.substr(0, end));
      pieces_.PutHeading(heading_line_);
      text.remove_prefix(end + 1);
      --rows;
    }
    if (rows > 0) pieces_.Put(text);
  }

  bool heading_taken() const { return heading_taken_; }
  const std::string& heading_line() const { return heading_line_; }

 private:
  RecordPieces& pieces_;
  const bool heading_;
  bool heading_taken_ = false;
  std::string heading_line_;
};

// About this many bytes of rows go to the converting threads at once.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

}  // namespace

TableOutcome TakeTableSource(ConversionSource& data, std::string_view bytes, SourceKind kind,
                             Desktop& desktop, std::string* message,
                             const WorkbookLimits& limits) {
  kind = WorkbookKind(bytes, kind);
  TableBuilder table(data.ConvMode == kCommaMode);
  SourceReading found;
  bool heading = false;
  if (const TableOutcome outcome = ReadTable(data.SrcReading, bytes, kind, &desktop, table, &found,
                                             &heading, message, limits);
      outcome != TableOutcome::kRead) {
    return outcome;
  }

  TableText text = std::move(table).Finish();
  SourceLines lines = SourceLines::FromBytes(std::move(text.bytes));
  found.has_heading = heading && lines.count() > 0;
  found.heading_line = found.has_heading ? std::string(lines[1]) : std::string();
  if (found.has_heading) lines.DropFirstRecord();
  TakeNotes(text, found);
  if (CancelledAtUnmapped(found, desktop)) return TableOutcome::kCancelled;
  data.SrcReading = std::move(found);
  data.SrcLines = std::move(lines);
  return TableOutcome::kRead;
}

StreamedTable StreamTableSource(const ConversionSource& data, const WorkbookBytes& bytes, SourceKind kind,
                                const CardFile* cards, std::size_t least_width,
                                RecordPieces& pieces, const WorkbookLimits& limits) {
  StreamedTable streamed;
  try {
    if (cards == nullptr) kind = WorkbookKind(bytes, kind);
    TableBuilder table(data.ConvMode == kCommaMode);
    bool heading = false;
    // The heading is known before the first row is handed on: cards always
    // have theirs.
    RowsToPieces rows(pieces, kind == SourceKind::kVcard || data.SrcReading.heading);
    table.HandOnRows(&rows, least_width, kPieceBytes);
    streamed.outcome = ReadTable(data.SrcReading, bytes, kind, nullptr, table, &streamed.found,
                                 &heading, &streamed.message, limits, cards);
    streamed.too_soon = table.HandedOnTooSoon();
    if (streamed.outcome == TableOutcome::kRead && !streamed.too_soon) {
      TableText text = std::move(table).Finish();
      streamed.columns = text.columns;
      SourceReading& found = streamed.found;
      std::string_view rest(text.bytes.data(), text.bytes.size());
      found.has_heading = heading && text.rows > 0;
      found.heading_line.clear();
      if (found.has_heading) {
        if (rows.heading_taken()) {
          found.heading_line = TableBuilder::PaddedRow(
              rows.heading_line(),
              static_cast<std::size_t>(std::count(rows.heading_line().begin(),
                                                  rows.heading_line().end(), '\t')) +
                  1,
              text.columns);
        } else {
          const std::size_t end = rest.find('\n');
          found.heading_line.assign(rest.substr(0, end));
          pieces.PutHeading(found.heading_line);
          rest.remove_prefix(end + 1);
        }
      }
      if (!rest.empty()) pieces.Put(rest);
      TakeNotes(text, found);
    }
  } catch (...) {
    streamed.failure = std::current_exception();
  }
  pieces.End();
  return streamed;
}

}  // namespace mirn
