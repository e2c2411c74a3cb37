// Reading a whole regular file into memory on several cores at once: each
// thread reads its own part of the file into its own part of one buffer
// that was never zero-filled. Where memory is costly to touch for the first
// time (every page faults in on its first write), this spreads that cost
// over the cores; the bytes are those one sequential read gives.
#pragma once

#include <cstddef>

#include "core/platform/byte_buffer.h"
#include "core/platform/file_error.h"
#include "core/platform/file_store.h"
#include "core/read/part_read.h"

namespace mirn {

// Told of the pieces of a file as they come into the buffer, so that they can
// be looked at while they are still in the cache of the core that read them.
class PieceObserver {
 public:
  virtual ~PieceObserver() = default;
  // Before the first piece: the file is read in `parts` parts, which follow
  // each other in the file. May throw (nothing has been read then).
  virtual void ReadingInParts(std::size_t parts) = 0;
  // [begin, end) of `data` holds the file's bytes now. Called on the thread
  // that reads part `part`, its pieces in order; must not throw.
  virtual void PieceRead(std::size_t part, const char* data, std::size_t begin,
                         std::size_t end) = 0;
};

// Reads the `size` bytes of the open regular file `file` into `bytes`.
// ok(), the error of a failed read, or kSequentially: the file is to be
// read sequentially instead (it is small, its handle cannot be read at an
// offset (ESPIPE), or its size was not `size`: it changed while read; the
// position of ReadSome is unchanged). Only when ok() are the bytes those
// `observer` was shown.
PartRead ReadInParts(FileStore& files, FileHandle file, std::size_t size, ByteBuffer& bytes,
                PieceObserver* observer = nullptr);

}  // namespace mirn
