// Reading a whole file into memory with the system's own error code.
#pragma once

#include <string>

namespace mirn {

// Opens `file_name` for reading. Returns a descriptor, or -1 with the errno in
// *error; a directory counts as a file that cannot be opened (EISDIR).
int OpenForReading(const std::string& file_name, int* error);

struct ReadFileResult {
  bool ok = true;
  int error = 0;  // errno of a failed read
  std::string bytes;
};

// Reads everything from `fd` and closes it.
ReadFileResult ReadAndClose(int fd);

}  // namespace mirn
