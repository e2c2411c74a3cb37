#include "core/read/read_in_parts.h"

#include <algorithm>
#include <atomic>

#include "core/platform/usable_cores.h"

namespace mirn {
namespace {

// Below twice this a file is read sequentially; above it each thread takes
// at least this much.
constexpr std::size_t kPartBytes = std::size_t{8} << 20;
// A piece an observer looks at is still in the cache of the core that read it.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kObservedChunk = std::size_t{256} << 10;

// Reads [begin, end) of the file; returns 0, an errno, or kReadSequentially
// when the file ends early or cannot be read at an offset.
int ReadRange(FileStore& files, FileHandle file, char* data, std::size_t begin,
              std::size_t end, PieceObserver* observer, std::size_t part) {
  const std::size_t chunk = observer != nullptr ? kObservedChunk : kReadChunk;
  std::size_t at = begin;
  while (at < end) {
    std::size_t got = 0;
    const int error = files.ReadAt(file, at, data + at, std::min(chunk, end - at), &got);
    if (error == EINTR) continue;
    if (error == ENOSYS) return kReadSequentially;
    if (error != 0) return error;
    if (got == 0) return kReadSequentially;
    if (observer != nullptr) observer->PieceRead(part, data, at, at + got);
    at += got;
  }
  return 0;
}

}  // namespace

int ReadInParts(FileStore& files, FileHandle file, std::size_t size, ByteBuffer& bytes,
                PieceObserver* observer) {
  if (size < 2 * kPartBytes) return kReadSequentially;
  bytes.resize(size);
  char* data = bytes.data();
  const std::size_t parts = std::max<std::size_t>(1, std::min(UsableCores(), size / kPartBytes));
  if (observer != nullptr) observer->ReadingInParts(parts);
  std::atomic<int> failure{0};
  RunParts(parts, [&](std::size_t i) {
    const std::size_t begin = size / parts * i;
    const std::size_t end = i + 1 == parts ? size : size / parts * (i + 1);
    const int result = ReadRange(files, file, data, begin, end, observer, i);
    if (result == 0) return;
    // A read error wins over a reason to read sequentially.
    int seen = failure.load();
    while ((seen == 0 || (seen == kReadSequentially && result > 0)) &&
           !failure.compare_exchange_weak(seen, result)) {
    }
  });
  if (failure.load() != 0) return failure.load();
  // Nothing past the size: the file did not grow meanwhile.
  char probe;
  std::size_t got = 0;
  int error;
  do {
    error = files.ReadAt(file, size, &probe, 1, &got);
  } while (error == EINTR);
  if (error != 0 && error != ENOSYS) return error;
  return error == 0 && got == 0 ? 0 : kReadSequentially;
}

}  // namespace mirn
