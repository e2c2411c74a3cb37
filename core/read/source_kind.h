// What kind of file a source is, told by its bytes rather than its name: a
// text file of lines, a workbook of a spreadsheet program, or contact cards.
#pragma once

#include <string>
#include <string_view>

namespace mirn {

enum class SourceKind {
  kText,   // lines of comma- or TAB-separated fields
  kXlsx,   // Office Open XML workbook (a zip archive)
  kOds,    // OpenDocument spreadsheet (a zip archive)
  kXls,    // the older binary workbook (a compound document)
  kVcard,  // vCard contacts (.vcf)
};

// The kind of a file whose first bytes are `head`. A zip archive that is
// neither workbook counts as an Office Open XML workbook, whose reader then
// says it is damaged; a compound document counts as a binary workbook.
SourceKind SourceKindOf(std::string_view head);

// The kind as the field assignment window names it, UTF-8; empty for text.
const char* SourceKindName(SourceKind kind);

// The kind as the field assignment window shows it, with the sheet read
// from a workbook ("Excel ブック (.xlsx) シート: 名簿"); empty for text.
std::string SourceKindText(SourceKind kind, const std::string& sheet_name);

// True for the kinds held in sheets.
inline bool IsWorkbook(SourceKind kind) {
  return kind == SourceKind::kXlsx || kind == SourceKind::kOds || kind == SourceKind::kXls;
}

}  // namespace mirn
