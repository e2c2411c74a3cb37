/*
 * Routes each workbook call to the reader of its format by a switch on the source kind, and maps
 * the shared error codes to user messages. The sheet-and-names call builds on the two
 * single-purpose ones except for .ods, which has a combined reader. Any other kind comes back as
 * kDamaged.
 */
#include "core/sheets/workbook.h"

#include <algorithm>

#include "core/sheets/workbook_readers.h"
#include "core/sheets/zip_entries.h"

namespace mirn {

SourceKind WorkbookKind(const WorkbookBytes& bytes, SourceKind kind) {
  if (kind != SourceKind::kXlsx) return kind;
  const ZipEntries archive(bytes, WorkbookLimits{});
  // An Office Open XML package must carry this part, so finding it settles the kind; an archive
  // that fails to open also keeps its kind, leaving the error to the later read.
  if (archive.error() != WorkbookError::kNone || archive.Has("[Content_Types].xml")) return kind;
  std::string type;
  // The entry is a few dozen bytes; a longer one is no type name.
  archive.Read("mimetype", [&](std::string_view piece) {
    type.append(piece);
    return type.size() < 256;
  });
  // The match is exact, so an empty or overlong entry leaves the kind as kXlsx.
  return type == "application/vnd.oasis.opendocument.spreadsheet" ? SourceKind::kOds : kind;
}

SheetNames WorkbookSheetNames(const WorkbookBytes& bytes, SourceKind kind,
                              const WorkbookLimits& limits) {
  switch (kind) {
    case SourceKind::kXlsx: return XlsxSheetNames(bytes, limits);
    case SourceKind::kOds: return OdsSheetNames(bytes, limits);
    // Only `held` is passed on, so an .xls given through `read` would arrive as empty bytes.
    case SourceKind::kXls: return XlsSheetNames(bytes.held);
    default: return SheetNames{WorkbookError::kDamaged, {}};
  }
}

WorkbookError ReadWorkbookSheet(const WorkbookBytes& bytes, SourceKind kind, std::size_t sheet,
                                TableBuilder& table, const WorkbookLimits& limits) {
  switch (kind) {
    case SourceKind::kXlsx: return ReadXlsxSheet(bytes, sheet, table, limits);
    case SourceKind::kOds: return ReadOdsSheet(bytes, sheet, table, limits);
    case SourceKind::kXls: return ReadXlsSheet(bytes.held, sheet, table, limits);
    default: return WorkbookError::kDamaged;
  }
}

SheetNames ReadWorkbookSheetAndNames(const WorkbookBytes& bytes, SourceKind kind, std::size_t sheet,
                                     TableBuilder& table, const WorkbookLimits& limits) {
  if (kind == SourceKind::kOds) return ReadOdsSheetAndNames(bytes, sheet, table, limits);
  SheetNames names = WorkbookSheetNames(bytes, kind, limits);
  if (names.error == WorkbookError::kNone) {
    // If this fails, the names already listed are still returned beside the error.
    names.error = ReadWorkbookSheet(bytes, kind, sheet, table, limits);
  }
  return names;
}

// With the default limits, a 10,000-byte file gives 4,000,000, raised to the 16 MiB floor; 1 MiB
// gives 400 MiB; 30 MiB would give 12,000 MiB and is capped at 8 GiB.
std::uint64_t MostRecordBytes(const WorkbookLimits& limits, std::size_t file_bytes) {
  const std::uint64_t by_ratio =
      std::max(limits.ratio_floor_bytes, limits.max_ratio * std::uint64_t{file_bytes});
  return std::min(limits.max_entry_bytes, by_ratio);
}

std::string WorkbookErrorMessage(WorkbookError error) {
  switch (error) {
    case WorkbookError::kNone: return "";
    case WorkbookError::kDamaged:
      return "ブックが壊れているか、読み込めない形式です。";
    case WorkbookError::kEncrypted:
      return "パスワードで保護されたブックは読み込めません。パスワードを外して保存してから変換してください。";
    case WorkbookError::kTooLarge:
      return "ブックの中身が展開すると大きくなりすぎるため、読み込みません。";
    case WorkbookError::kNoSheet:
      return "ブックに指定のシートがありません。";
    case WorkbookError::kUnsupported:
      return "この .xls ファイルは読み込めません。表計算ソフトで .xlsx 形式で保存してから変換してください。";
  }
  return "";
}

}  // namespace mirn
