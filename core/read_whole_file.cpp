/*
 * Opens a file and reads it to its end into one string, reporting failed system calls as errno
 * values; ReadAndClose takes over the descriptor.
 */
#include "core/read_whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirn {

int OpenForReading(const std::string& file_name, int* error) {
  if (file_name.empty()) {
    *error = ENOENT;
    return -1;
  }
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st {};
  // open() succeeds on a directory when only reading is asked, so it is turned away here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *error = EISDIR;
    return -1;
  }
  return fd;
}

ReadFileResult ReadAndClose(int fd) {
  ReadFileResult result;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
  // Size the buffer from the file, then read until the end: a file that grows
  // meanwhile is still read whole.
  std::string& bytes = result.bytes;
  // The spare byte leaves room for the read that returns 0: 100 bytes fill 100 of 101, with no
  // doubling.
  bytes.resize(sized ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 16);
  std::size_t filled = 0;
  while (true) {
    // A full buffer would ask for 0 bytes, and the 0 returned would pass for the end.
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.ok = false;
      result.error = errno;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(result.ok ? filled : 0);
  return result;
}

}  // namespace mirn
