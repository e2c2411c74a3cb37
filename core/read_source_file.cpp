#include "core/read_source_file.h"

#include "core/read_whole_file.h"
#include "core/source_reading.h"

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
  ReadFileResult file;
  {
    BusyPointer busy(desktop);
    file = ReadAndClose(fd);
    if (file.ok) {
      // A Unicode source becomes CP932 here, once. キャンセル on the report of
      // what CP932 cannot hold keeps the records read before, as a failed
      // open does, and ends the command.
      if (TakeSourceBytes(data, std::move(file.bytes), desktop)) return true;
      data.SrcOpenFailed = true;
      return false;
    }
  }
  data.SrcOpenFailed = true;
  desktop.ShowMessage(kCannotReadMessage + file_name, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
