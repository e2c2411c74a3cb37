#include "core/read_source_file.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "core/read_whole_file.h"

namespace mirn {

bool ReadSourceFile(SharedData& data, const std::string& file_name, Desktop& desktop,
                    FileStore& files) {
  FileHandle handle = -1;
  int error = files.OpenForReading(file_name, false, &handle);
  const bool opened = error == 0;
  if (opened) {
    BusyPointer busy(desktop);
    ReadFileResult file = ReadOpenedFile(files, handle, file_name);
    error = file.error;
    if (error == 0) {
      // The bytes stay in the one buffer they were read into; the index of
      // the lines is built over it.
      try {
        data.SrcLines = SourceLines::FromBytes(std::move(file.bytes));
        return true;
      } catch (const std::bad_alloc&) {
        error = ENOMEM;
      } catch (const std::length_error&) {
        error = ENOMEM;
      }
    }
  }
  data.SrcOpenFailed = true;
  std::string message;
  if (error == ENOMEM) {
    message = kOutOfMemoryMessage + std::string("\n") + file_name;
  } else if (opened) {
    message = kCannotReadMessage + file_name;
  } else {
    message = kCannotOpenMessage + file_name;
  }
  desktop.ShowMessage(message, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
