#include "core/read_in_parts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/read_whole_file.h"
#include "core/usable_cores.h"

namespace mirn {
namespace {

// Below this a file is read in one pass; above it each thread takes at
// least this much.
constexpr std::size_t kPartBytes = std::size_t{8} << 20;
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// Reads [begin, end) of the file; returns 0, an errno, or -1 when the file
// ended early.
int ReadRange(int fd, char* data, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  while (at < end) {
    const ssize_t n = ::pread(fd, data + at, std::min(kReadChunk, end - at),
                              static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return -1;
    at += static_cast<std::size_t>(n);
  }
  return 0;
}

ReadInPartsResult Sequential(int fd) {
  ReadInPartsResult result;
  if (::lseek(fd, 0, SEEK_SET) != 0 && errno != ESPIPE) {
    result.ok = false;
    result.error = errno;
    ::close(fd);
    return result;
  }
  ReadFileResult file = ReadAndClose(fd);
  result.ok = file.ok;
  result.error = file.error;
  result.bytes = ByteBlock(std::move(file.bytes));
  return result;
}

}  // namespace

ReadInPartsResult ReadInPartsAndClose(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) < 2 * kPartBytes) {
    return Sequential(fd);
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  ReadInPartsResult result;
  result.bytes = ByteBlock::Uninitialized(size);
  char* data = result.bytes.data();
  const std::size_t parts = std::max<std::size_t>(1, std::min(UsableCores(), size / kPartBytes));
  std::atomic<int> error{0};
  RunParts(parts, [&](std::size_t i) {
    const std::size_t begin = size / parts * i;
    const std::size_t end = i + 1 == parts ? size : size / parts * (i + 1);
    const int e = ReadRange(fd, data, begin, end);
    if (e != 0) {
      int none = 0;
      error.compare_exchange_strong(none, e);
    }
  });
  if (error.load() > 0) {
    result.ok = false;
    result.error = error.load();
    result.bytes = ByteBlock();
    ::close(fd);
    return result;
  }
  // A file that shrank or grew meanwhile is read again from its start in
  // one pass, to its end, as any other.
  char probe;
  ssize_t more;
  do {
    more = ::pread(fd, &probe, 1, static_cast<off_t>(size));
  } while (more < 0 && errno == EINTR);
  if (error.load() < 0 || more != 0) {
    result.bytes = ByteBlock();
    return Sequential(fd);
  }
  ::close(fd);
  return result;
}

}  // namespace mirn
