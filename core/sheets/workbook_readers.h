// The reader of each workbook format, behind WorkbookSheetNames and
// ReadWorkbookSheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/sheets/workbook.h"

namespace mirn {

SheetNames XlsxSheetNames(const WorkbookBytes& bytes, const WorkbookLimits& limits);
WorkbookError ReadXlsxSheet(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                            const WorkbookLimits& limits);

// One sheet from its XML, with the workbook's shared strings and styles
// (either empty for none) as the archive would hold them, parsed in pieces
// of `piece_bytes`: what the fuzz target reads. Its rows are read in runs of
// about `run_bytes` on threads of their own, as an archive's sheet is, or
// with 0 in line on one thread.
WorkbookError ReadXlsxSheetXml(std::string_view sheet_xml, std::string_view shared_strings_xml,
                               std::string_view styles_xml, std::size_t piece_bytes,
                               TableBuilder& table, const WorkbookLimits& limits,
                               std::size_t run_bytes = 256 << 10);

SheetNames OdsSheetNames(const WorkbookBytes& bytes, const WorkbookLimits& limits);
WorkbookError ReadOdsSheet(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits);
// Both in one pass over content.xml, which holds the names and the sheets.
SheetNames ReadOdsSheetAndNames(const WorkbookBytes& bytes, std::size_t sheet, TableBuilder& table,
                                const WorkbookLimits& limits);

// Sheet `sheet` from the XML of content.xml, parsed in pieces of
// `piece_bytes`: what the fuzz target reads. The first sheet's rows are read
// in runs of about `run_bytes` on threads of their own, as an archive's are,
// or with 0 in line on one thread.
WorkbookError ReadOdsContentXml(std::string_view content_xml, std::size_t sheet,
                                std::size_t piece_bytes, TableBuilder& table,
                                const WorkbookLimits& limits,
                                std::size_t run_bytes = 256 << 10);

SheetNames XlsSheetNames(std::string_view bytes);
WorkbookError ReadXlsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits);

// The most bytes the records of a sheet may take, for a workbook of
// `file_bytes`: as an entry of its archive may inflate (never past the
// largest entry, and past the floor never more than the ratio times the
// file), so that a few cells far apart cannot pad the rows to gigabytes.
std::uint64_t MostRecordBytes(const WorkbookLimits& limits, std::size_t file_bytes);

}  // namespace mirn
