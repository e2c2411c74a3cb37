#include "core/read_source_file.h"

#include "core/read_in_parts.h"
#include "core/read_whole_file.h"

namespace mirn {

bool ReadSourceFile(SharedData& data, const std::string& file_name, Desktop& desktop) {
  int error = 0;
  const int fd = OpenForReading(file_name, &error);
  if (fd < 0) {
    data.SrcOpenFailed = true;
    desktop.ShowMessage(kCannotOpenMessage + file_name, MessageIcon::kNone,
                        MessageButtons::kOk);
    return false;
  }
  ReadInPartsResult file;
  {
    BusyPointer busy(desktop);
    file = ReadInPartsAndClose(fd);
    if (file.ok) {
      data.SrcLines = SourceLines::FromBytes(std::move(file.bytes));
      return true;
    }
  }
  data.SrcOpenFailed = true;
  desktop.ShowMessage(kCannotReadMessage + file_name, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
