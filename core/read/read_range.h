// The one loop that reads a stretch of a file through the file store, going
// on after interrupted and short reads, whatever pieces the system hands the
// bytes over in; every reader of the program reads through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "core/platform/byte_buffer.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

// How the stretch is reached: at offsets (ReadAt), leaving the handle's
// position as it was so that several threads may read one file at once; or
// from where the handle stands (ReadSome), as a stream is read.
enum class ReadWay { kAtOffsets, kSequential };

// Told of each piece as it comes into the buffer: [begin, end) of the file.
using PieceArrived = std::function<void(std::uint64_t begin, std::uint64_t end)>;

struct RangeRead {
  int error = 0;  // errno of the failed read; 0 when none failed
  // Where the bytes read end: `to`, or where the file ended before it (and,
  // after a failure, where the failed read was asked for).
  std::uint64_t end = 0;
};

// Reads [from, to) of `file` into `buffer`, whose first byte receives the
// file's byte `from`, asking for at most `piece` bytes a read. An
// interrupted read (EINTR) is asked again, a short one is followed by the
// next; only a read that gives nothing is the end of the file.
RangeRead ReadRange(FileStore& files, FileHandle file, ReadWay way, std::uint64_t from,
                    std::uint64_t to, char* buffer, const PieceArrived& arrived = {},
                    std::size_t piece = std::numeric_limits<std::size_t>::max());

// Reads [from, to) of the file at its offsets onto the end of `buffer`:
// ok(), or why not (kSourceChanged when the file ends before `to`).
FileError ReadOnto(FileStore& files, FileHandle file, std::uint64_t from, std::uint64_t to,
                   ByteBuffer& buffer);

// Whether the file still ends at `size` (no byte at `size`): a file read as
// large as it was, that grew or shrank meanwhile, is no longer what was read.
// Returns 0 with *ends, or the errno of the failed read.
int FileEndsAt(FileStore& files, FileHandle file, std::uint64_t size, bool* ends);

}  // namespace mirn
