// Reading a whole regular file into memory on several cores at once: each
// thread reads its own part of the file into its own part of one buffer
// that was never zero-filled. Where memory is costly to touch for the first
// time (every page faults in on its first write), this spreads that cost
// over the cores; the bytes are the same as one sequential read gives.
#pragma once

#include "core/byte_block.h"

namespace mirn {

struct ReadInPartsResult {
  bool ok = true;
  int error = 0;  // errno of a failed read
  ByteBlock bytes;
};

// Reads everything from `fd` and closes it. A file that is not regular, a
// small one, or one whose size changes while it is read is read in one
// sequential pass instead, to its end.
ReadInPartsResult ReadInPartsAndClose(int fd);

}  // namespace mirn
