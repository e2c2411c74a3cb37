// What the reader of a workbook or contact cards could not keep as the file
// holds it, as a value: what happened and where (the sheet, the row, the
// column, the card, the line...). The windows show it in their Japanese
// words; the batch command words it in the language of its messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirn {

enum class SourceEncoding;  // core/read/source_reading.h

enum class LeftOutKind {
  // A sheet of an .xlsx or .ods workbook. The values: the sheet's name,
  // then the place (a row number from 1 and a column's letters, a cell
  // reference or a row number as written), then what the wording names.
  kCellReplaced,              // sheet, row, column
  kSharedStringMissing,       // sheet, row, column, index
  kSharedStringWithoutIndex,  // sheet, row, column
  kSharedStringBadIndex,      // sheet, row, column, index as written
  kReferenceUnreadable,       // sheet, reference
  kReferenceBelowRows,        // sheet, reference
  kReferenceRightOfColumns,   // sheet, reference
  kRowNumberUnreadable,       // sheet, row number as written
  kCellBelowRows,             // sheet, row, column
  kCellRightOfColumns,        // sheet, row, column
  kFormatNotShown,            // sheet, column number, column letters, format code
  kStylesUnreadable,          // (none)
  kPlaceReplaced,             // row, column number (a table of no sheet)
  // A sheet of an .xls workbook.
  kSheetCutShort,         // sheet
  kCellOutsideTable,      // sheet, row, column number
  kCellRecordDamaged,     // sheet
  kFormulaRecordDamaged,  // sheet
  kFormatNotInterpreted,  // sheet, column letters, format code
  kCellUnreadable,        // sheet, row, column
  kCellTwice,             // sheet, row, column
  // Contact cards: the card's number and the line it starts at, then what
  // the wording names.
  kLineOutsideCards,           // line
  kCardEndBeforeBegin,         // card, line, the line of the next BEGIN:VCARD
  kCardEndMissing,             // card, line
  kCardLineWithoutColon,       // card, line
  kCardSoftBreakAtEnd,         // card, line
  kCardBytesNotCp932,          // card, line
  kCardNotBase64,              // card, line
  kCardBytesNotInCharset,      // card, line
  kCardCharsetUnknown,         // card, line, the encoding read in
  kCardCharsetUnknownNamed,    // card, line, the charset's name, the encoding read in
  kCardNotIso2022Jp,           // card, line
  kCardNul,                    // card, line
  kCount,  // not a kind
};

struct LeftOutNote {
  LeftOutKind kind = LeftOutKind::kStylesUnreadable;
  // In the order of the kind's list above. An encoding stands as
  // EncodingValue gives it, so that each language names it in its words.
  std::vector<std::string> values;
  bool operator==(const LeftOutNote&) const = default;
};

// An encoding as a note's value, and back.
std::string EncodingValue(SourceEncoding encoding);
SourceEncoding EncodingOfValue(std::string_view value);

// The position (from 1) of the value that is an encoding in a note of
// `kind`; 0 for none.
std::size_t EncodingValueOf(LeftOutKind kind);

// The windows' Japanese wording of `kind`, the values at {1}, {2}, ...
std::string_view JapaneseWording(LeftOutKind kind);

// `note` in `wording` (of its kind), its encoding named by `encoding_name`.
std::string NoteInWording(const LeftOutNote& note, std::string_view wording,
                          std::string (*encoding_name)(SourceEncoding));

// `note` as the windows show it: one line of UTF-8 Japanese.
std::string JapaneseText(const LeftOutNote& note);
std::vector<std::string> JapaneseTexts(const std::vector<LeftOutNote>& notes);

}  // namespace mirn
