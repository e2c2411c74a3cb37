// The reader of each workbook format, behind WorkbookSheetNames and
// ReadWorkbookSheet.
#pragma once

#include <string_view>

#include "core/sheets/workbook.h"

namespace mirn {

SheetNames XlsxSheetNames(std::string_view bytes, const WorkbookLimits& limits);
WorkbookError ReadXlsxSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                            const WorkbookLimits& limits);

SheetNames OdsSheetNames(std::string_view bytes, const WorkbookLimits& limits);
WorkbookError ReadOdsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits);

SheetNames XlsSheetNames(std::string_view bytes);
WorkbookError ReadXlsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table,
                           const WorkbookLimits& limits);

// The column (from 0) of a cell reference such as "AB12"; nothing without
// letters. *row gets its row (from 0) when it has digits.
bool CellReference(std::string_view reference, std::size_t* column, std::size_t* row);

}  // namespace mirn
