#include "core/commands/table_source.h"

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

TableOutcome TakeTableSource(ConversionSource& data, std::string_view bytes, SourceKind kind,
                             Desktop& desktop, std::string* message,
                             const WorkbookLimits& limits) {
  kind = WorkbookKind(bytes, kind);
  const SourceReading& reading = data.SrcReading;
  TableBuilder table(data.ConvMode == kCommaMode);
  SourceReading found = reading;
  found.kind = kind;
  found.sheet_name.clear();
  found.sheet_names.clear();
  found.found = SourceEncoding::kUtf8;
  found.card_charsets.clear();
  // The records hold the cells TAB-joined for the program's own rules.
  found.rules_used = SourceRules::kMirn;
  found.bare_utf8_answer = ReadingAnswer::kAsk;
  found.join_answer = ReadingAnswer::kAsk;
  bool heading = reading.heading;
  if (kind == SourceKind::kVcard) {
    const CardsRead cards = ReadVcards(bytes, table);
    heading = true;
    found.found = cards.encoding;
    found.card_charsets = cards.charsets;
  } else {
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
    } else if (reading.ask_sheet && sheets.names.size() > 1) {
      const std::optional<std::size_t> chosen = desktop.ChooseEntry(kSheetQuestion, sheets.names);
      if (!chosen || *chosen >= sheets.names.size()) return TableOutcome::kCancelled;
      sheet = *chosen;
    }
    if (!first_sheet) error = ReadWorkbookSheet(bytes, kind, sheet, table, limits);
    if (error != WorkbookError::kNone) {
      *message = WorkbookErrorMessage(error);
      return TableOutcome::kRefused;
    }
    found.sheet_name = sheets.names[sheet];
    found.sheet_names = sheets.names;
  }

  TableText text = std::move(table).Finish();
  SourceLines lines = SourceLines::FromBytes(std::move(text.bytes));
  found.has_heading = heading && lines.count() > 0;
  found.heading_line = found.has_heading ? std::string(lines[1]) : std::string();
  if (found.has_heading) lines.DropFirstRecord();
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
  if (found.unmapped_count > 0 && found.report_unmapped &&
      desktop.ShowMessage(UnmappedMessage(found), MessageIcon::kExclamation,
                          MessageButtons::kOkCancel) == MessageAnswer::kCancel) {
    return TableOutcome::kCancelled;
  }
  data.SrcReading = std::move(found);
  data.SrcLines = std::move(lines);
  return TableOutcome::kRead;
}

}  // namespace mirn
