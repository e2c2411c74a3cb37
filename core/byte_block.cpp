/*
 * Allocates blocks whose bytes stay unwritten until the caller fills them.
 */
#include "core/byte_block.h"

#include <new>

namespace mirn {

ByteBlock ByteBlock::Uninitialized(std::size_t size) {
  ByteBlock block;
  // malloc(0) may return null, which would pass for a failure, so one byte is requested.
  char* p = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (p == nullptr) throw std::bad_alloc();
  block.block_.reset(p);
  block.size_ = size;
  return block;
}

}  // namespace mirn
