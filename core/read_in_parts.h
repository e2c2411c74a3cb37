// Reading a whole regular file into memory on several cores at once: each
// thread reads its own part of the file into its own part of one buffer
// that was never zero-filled. Where memory is costly to touch for the first
// time (every page faults in on its first write), this spreads that cost
// over the cores; the bytes are those one sequential read gives.
#pragma once

#include <cstddef>

#include "core/byte_buffer.h"
#include "core/file_store.h"

namespace mirn {

// What ReadInParts gives when the file is to be read sequentially instead:
// it is small, its store cannot read at an offset, or its size was not
// `size` (it changed while read). The position of ReadSome is unchanged.
inline constexpr int kReadSequentially = -1;

// Reads the `size` bytes of the open regular file `file` into `bytes`.
// Returns 0, kReadSequentially, or the errno of a failed read.
int ReadInParts(FileStore& files, FileHandle file, std::size_t size, ByteBuffer& bytes);

}  // namespace mirn
