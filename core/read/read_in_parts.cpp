#include "core/read/read_in_parts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/platform/usable_cores.h"
#include "core/read/read_range.h"

namespace mirn {
namespace {

// Below twice this a file is read sequentially; above it each thread takes
// at least this much.
constexpr std::size_t kPartBytes = std::size_t{8} << 20;
// A piece an observer looks at is still in the cache of the core that read it.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kObservedChunk = std::size_t{256} << 10;

// What ReadPart gives for a part that is to be read sequentially instead:
// no errno is negative.
constexpr int kSequentially = -1;

// Reads [begin, end) of the file; returns 0, the result of the failed
// store call, or kSequentially when the file ends early or its handle
// cannot be read at an offset.
int ReadPart(FileStore& files, FileHandle file, char* data, std::size_t begin,
             std::size_t end, PieceObserver* observer, std::size_t part) {
  const std::size_t chunk = observer != nullptr ? kObservedChunk : kReadChunk;
  PieceArrived arrived;
  if (observer != nullptr) {
    arrived = [&](std::uint64_t from, std::uint64_t to) {
      observer->PieceRead(part, data, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    };
  }
  const RangeRead read =
      ReadRange(files, file, ReadWay::kAtOffsets, begin, end, data + begin, arrived, chunk);
  if (read.error == ESPIPE) return kSequentially;
  if (read.error != 0) return read.error;
  return read.end == end ? 0 : kSequentially;
}

}  // namespace

PartRead ReadInParts(FileStore& files, FileHandle file, std::size_t size, ByteBuffer& bytes,
                     PieceObserver* observer) {
  if (size < 2 * kPartBytes) return ReadInstead::kSequentially;
  bytes.resize(size);
  char* data = bytes.data();
  const std::size_t parts = std::max<std::size_t>(1, std::min(UsableCores(), size / kPartBytes));
  if (observer != nullptr) observer->ReadingInParts(parts);
  std::atomic<int> failure{0};
  RunParts(parts, [&](std::size_t i) {
    const std::size_t begin = size / parts * i;
    const std::size_t end = i + 1 == parts ? size : size / parts * (i + 1);
    const int result = ReadPart(files, file, data, begin, end, observer, i);
    if (result == 0) return;
    // A read error wins over a reason to read sequentially.
    int seen = failure.load();
    while ((seen == 0 || (seen == kSequentially && result != kSequentially)) &&
           !failure.compare_exchange_weak(seen, result)) {
    }
  });
  if (failure.load() == kSequentially) return ReadInstead::kSequentially;
  if (failure.load() != 0) return FileErrorOf(failure.load());
  // Nothing past the size: the file did not grow meanwhile.
  bool ends = false;
  if (const int error = FileEndsAt(files, file, size, &ends); error != 0) {
    return FileErrorOf(error);
  }
  if (!ends) return ReadInstead::kSequentially;
  return {};
}

}  // namespace mirn
