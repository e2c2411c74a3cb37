// The older binary workbook, through libfreexl. The library opens a file by
// its name, so the bytes already read are handed to it as an anonymous file
// in memory: nothing is read twice from the disk, and standard input works.
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/sheets/cell_values.h"
#include "core/sheets/workbook_readers.h"

namespace mirn {
namespace {

// Holds the anonymous file and the library's handle to it for one read. The constructor reports
// failure only through error(), so a caller must see kNone there before it uses handle(). error_
// starts as kUnsupported, which lets the early returns below fail without setting anything.
class XlsFile {
 public:
  explicit XlsFile(std::string_view bytes) {
    fd_ = ::memfd_create("mirn-xls", MFD_CLOEXEC);
    if (fd_ < 0) return;
    std::size_t done = 0;
    // write may take fewer bytes than it was given, so the loop goes on from what is done.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
    // Opening this path gives a new file position at 0, while fd_ itself now stands at the end of
    // what was written.
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    const int opened = freexl_open(path.c_str(), &handle_);
    if (opened != FREEXL_OK) {
      handle_ = nullptr;
      // The bytes are searched for the encryption stream only when the library finds no workbook
      // stream; other failures to open are kUnsupported.
      error_ = opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND && Encrypted(bytes)
                   ? WorkbookError::kEncrypted
                   : WorkbookError::kUnsupported;
      return;
    }
    unsigned int password = 0;
    // Here the file did open, but its records are scrambled with a password. When the query itself
    // fails, the workbook counts as having none.
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
      error_ = WorkbookError::kEncrypted;
      return;
    }
    error_ = WorkbookError::kNone;
  }
  ~XlsFile() {
    if (handle_ != nullptr) freexl_close(handle_);
    if (fd_ >= 0) ::close(fd_);
  }
  XlsFile(const XlsFile&) = delete;
  XlsFile& operator=(const XlsFile&) = delete;

  WorkbookError error() const { return error_; }
  const void* handle() const { return handle_; }

 private:
  // A workbook saved with a password to open is a compound document that
  // holds the streams "EncryptionInfo" and "EncryptedPackage" (their names
  // in UTF-16) instead of a workbook.
  static bool Encrypted(std::string_view bytes) {
    // Built once, on the first call: each letter is followed by a zero byte, so the 16 letters
    // become 32 bytes.
    static const std::string kName = [] {
      std::string name;
      for (const char c : std::string_view("EncryptedPackage")) {
        name.push_back(c);
        name.push_back('\0');
      }
      return name;
    }();
    return bytes.find(kName) != std::string_view::npos;
  }

  int fd_ = -1;
  const void* handle_ = nullptr;
  WorkbookError error_ = WorkbookError::kUnsupported;
};

// "YYYY-MM-DD" and "HH:MM:SS" as the other readers show dates and times.
std::string DateTimeText(const char* text, unsigned char type) {
  std::string shown(text);
  if (type == FREEXL_CELL_DATE || type == FREEXL_CELL_DATETIME) {
    // Only the first ten characters, the date, are changed: a date and time "2024-03-05 10:20:00"
    // becomes "2024/03/05 10:20:00", and loses its ":00" below.
    for (std::size_t i = 0; i < shown.size() && i < 10; ++i) {
      if (shown[i] == '-') shown[i] = '/';
    }
  }
  // Seconds of zero are not shown, as the usual formats show none.
  if ((type == FREEXL_CELL_DATETIME || type == FREEXL_CELL_TIME) && shown.size() >= 3 &&
      shown.compare(shown.size() - 3, 3, ":00") == 0) {
    shown.resize(shown.size() - 3);
  }
  return shown;
}

}  // namespace

// Lists the sheets in the library's order; the place of a name is the number ReadXlsSheet takes.
// If a name cannot be read, those gathered before it stay beside kDamaged.
SheetNames XlsSheetNames(std::string_view bytes) {
  SheetNames names;
  const XlsFile file(bytes);
  if ((names.error = file.error()) != WorkbookError::kNone) return names;
  unsigned int count = 0;
  if (freexl_get_info(file.handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    names.error = WorkbookError::kDamaged;
    return names;
  }
  for (unsigned short i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(file.handle(), i, &name) != FREEXL_OK) {
      names.error = WorkbookError::kDamaged;
      return names;
    }
    // A missing name still takes its place, or the later sheets would move down by one.
    names.names.push_back(name != nullptr ? name : "");
  }
  return names;
}

// Opens the workbook anew and fills the table row by row. A failure midway returns kDamaged and
// leaves the cells already set in the table.
WorkbookError ReadXlsSheet(std::string_view bytes, std::size_t sheet, TableBuilder& table) {
  const XlsFile file(bytes);
  if (file.error() != WorkbookError::kNone) return file.error();
  unsigned int count = 0;
  if (freexl_get_info(file.handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    return WorkbookError::kDamaged;
  }
  // This must come before the cast below, which would turn sheet 65536 into 0.
  if (sheet >= count) return WorkbookError::kNoSheet;
  // The dimensions and cell values asked for below are those of the active sheet, so it is
  // selected first.
  if (freexl_select_active_worksheet(file.handle(), static_cast<unsigned short>(sheet)) !=
      FREEXL_OK) {
    return WorkbookError::kDamaged;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(file.handle(), &rows, &columns) != FREEXL_OK) {
    return WorkbookError::kDamaged;
  }
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(file.handle(), r, c, &cell) != FREEXL_OK) {
        return WorkbookError::kDamaged;
      }
      switch (cell.type) {
        case FREEXL_CELL_INT:
          table.SetCell(r, c, std::to_string(cell.value.int_value));
          break;
        case FREEXL_CELL_DOUBLE:
          table.SetCell(r, c, GeneralNumber(cell.value.double_value));
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          table.SetCell(r, c, cell.value.text_value != nullptr ? cell.value.text_value : "");
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          table.SetCell(r, c, DateTimeText(cell.value.text_value, cell.type));
          break;
        // Empty cells and types not listed above set nothing in the table.
        default:
          break;
      }
    }
  }
  return WorkbookError::kNone;
}

}  // namespace mirn
