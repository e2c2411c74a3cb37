// Reading one sheet of a workbook (.xlsx, .ods, .xls) into table rows. The
// archives are read entry by entry in pieces and their XML is parsed as it
// streams, so a sheet of a million rows never stands whole in memory as XML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/read/source_kind.h"
#include "core/sheets/table_builder.h"

namespace mirn {

enum class WorkbookError {
  kNone,
  kDamaged,      // not a workbook the readers understand, or its data broken
  kEncrypted,    // protected with a password
  kTooLarge,     // an entry inflates far beyond its size (a zip bomb)
  kNoSheet,      // the workbook holds no sheet, or not the one asked for
  kUnsupported,  // an .xls the reader cannot read
};

// How far an entry of an archive may inflate: never past `max_entry_bytes`,
// and, once past `ratio_floor_bytes`, never more than `max_ratio` times its
// compressed size. Counted while it is read, not only as it is declared.
struct WorkbookLimits {
  std::uint64_t max_entry_bytes = std::uint64_t{8} << 30;
  std::uint64_t max_ratio = 400;
  std::uint64_t ratio_floor_bytes = std::uint64_t{16} << 20;
};

// A workbook's file: its bytes held in memory, or (an .xlsx or .ods) read
// where the file lies, `read` filling `size` bytes at `offset` (false when
// they cannot be read). An .xls is always held.
struct WorkbookBytes {
  using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, char* to)>;
  WorkbookBytes(std::string_view bytes) : held(bytes), size(bytes.size()) {}
  WorkbookBytes(const std::string& bytes) : WorkbookBytes(std::string_view(bytes)) {}
  WorkbookBytes(std::uint64_t file_size, ReadAt read_at)
      : size(file_size), read(std::move(read_at)) {}
  std::string_view held;
  std::uint64_t size = 0;
  ReadAt read;  // empty when held
};

struct SheetNames {
  WorkbookError error = WorkbookError::kNone;
  std::vector<std::string> names;  // UTF-8, in the workbook's order
};

// The kind of a zip archive told by what it holds: an OpenDocument
// spreadsheet names its type in its "mimetype" entry, which some writers
// do not put first (where SourceKindOf looks). Other kinds as they are.
SourceKind WorkbookKind(const WorkbookBytes& bytes, SourceKind kind);

// The names of the sheets of the workbook `bytes` of kind `kind`.
SheetNames WorkbookSheetNames(const WorkbookBytes& bytes, SourceKind kind,
                              const WorkbookLimits& limits = {});

// Reads sheet `sheet` (from 0) into `table`: every cell as the spreadsheet
// shows it.
WorkbookError ReadWorkbookSheet(const WorkbookBytes& bytes, SourceKind kind, std::size_t sheet,
                                TableBuilder& table, const WorkbookLimits& limits = {});

// Reads sheet `sheet` as ReadWorkbookSheet does and lists the names of all
// the sheets as WorkbookSheetNames does, reading the workbook once where its
// format keeps both in one part (an .ods). The error is the first met.
SheetNames ReadWorkbookSheetAndNames(const WorkbookBytes& bytes, SourceKind kind, std::size_t sheet,
                                     TableBuilder& table, const WorkbookLimits& limits = {});

// The message of an error, in Japanese.
std::string WorkbookErrorMessage(WorkbookError error);

}  // namespace mirn
