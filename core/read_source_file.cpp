#include "core/read_source_file.h"

#include "core/read_whole_file.h"
#include "core/source_reading.h"

namespace mirn {

bool ReadSourceFile(SharedData& data, const std::string& file_name, Desktop& desktop) {
  FileStore& files = SystemFileStore();
  FileHandle probe = -1;
  if (files.OpenForReading(file_name, false, &probe) != 0) {
    data.SrcOpenFailed = true;
    desktop.ShowMessage(kCannotOpenMessage + file_name, MessageIcon::kNone,
                        MessageButtons::kOk);
    return false;
  }
  files.Close(probe);
  {
    BusyPointer busy(desktop);
    ReadFileResult file = ReadWholeFile(files, file_name, false);
    if (file.ok()) {
      // A Unicode source becomes CP932 here, once. キャンセル on the report of
      // what CP932 cannot hold keeps the records read before, as a failed
      // open does, and ends the command.
      if (TakeSourceBytes(data, std::string(file.bytes.data(), file.bytes.size()), desktop)) {
        return true;
      }
      data.SrcOpenFailed = true;
      return false;
    }
  }
  data.SrcOpenFailed = true;
  desktop.ShowMessage(kCannotReadMessage + file_name, MessageIcon::kNone, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
