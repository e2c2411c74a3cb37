/*
 * Loops over ReadAt, one count moving both the file offset and the buffer position, until the
 * stretch is full.
 */
#include "core/read/read_fully_at.h"

namespace mirn {

int ReadFullyAt(FileStore& files, FileHandle file, std::uint64_t offset, char* buffer,
                std::size_t size, std::size_t* got) {
  std::size_t at = 0;
  while (at < size) {
    std::size_t n = 0;
    const int error = files.ReadAt(file, offset + at, buffer + at, size - at, &n);
    if (error == EINTR) continue;
    if (error != 0) {
      *got = at;
      return error;
    }
    // Without this, a file shorter than asked would loop forever.
    if (n == 0) break;
    at += n;
  }
  *got = at;
  return 0;
}

}  // namespace mirn
