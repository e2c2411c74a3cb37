/*
 * A single loop, ReadRange, calls the store and keeps its progress in a local file offset;
 * ReadOnto and FileEndsAt run it at offsets and judge the file by where it stopped.
 */
#include "core/read/read_range.h"

#include <algorithm>
#include <cerrno>

namespace mirn {

RangeRead ReadRange(FileStore& files, FileHandle file, ReadWay way, std::uint64_t from,
                    std::uint64_t to, char* buffer, const PieceArrived& arrived,
                    std::size_t piece) {
  std::uint64_t at = from;
  while (at < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece, to - at));
    // In kSequential nothing seeks to `from`: it only ties file offsets to buffer places, so the
    // caller must pass where its bytes belong.
    char* into = buffer + (at - from);
    std::size_t got = 0;
    const int error = way == ReadWay::kAtOffsets ? files.ReadAt(file, at, into, want, &got)
                                                 : files.ReadSome(file, into, want, &got);
    if (error == EINTR) continue;
    if (error != 0) return {error, at};
    if (got == 0) break;
    if (arrived) arrived(at, at + got);
    at += got;
  }
  return {0, at};
}

FileError ReadOnto(FileStore& files, FileHandle file, std::uint64_t from, std::uint64_t to,
                   ByteBuffer& buffer) {
  const std::size_t start = buffer.size();
  buffer.resize(start + static_cast<std::size_t>(to - from));
  // data() is taken after the resize, which may move the bytes.
  const RangeRead read =
      ReadRange(files, file, ReadWay::kAtOffsets, from, to, buffer.data() + start);
  if (read.error != 0) return FileErrorOf(read.error);
  return read.end == to ? FileError() : OwnFileError(FileErrorCode::kSourceChanged);
}

int FileEndsAt(FileStore& files, FileHandle file, std::uint64_t size, bool* ends) {
  char probe = 0;
  // With size 100 this asks for [100, 101): end stays 100 at the file's end and becomes 101 if a
  // byte came. A failed read also leaves 100, so the error must be checked before *ends.
  const RangeRead read = ReadRange(files, file, ReadWay::kAtOffsets, size, size + 1, &probe);
  *ends = read.end == size;
  return read.error;
}

}  // namespace mirn
