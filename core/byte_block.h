// An owned run of bytes that need not be zero-filled before use: a large
// source is read straight into memory that nothing wrote before, by several
// threads at once. Either a string's bytes or a block of its own.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace mirn {

class ByteBlock {
 public:
  ByteBlock() = default;
  // Takes the bytes of `bytes` without copying them.
  explicit ByteBlock(std::string bytes) : string_(std::move(bytes)), size_(string_.size()) {}

  // `size` bytes of unspecified content. Throws std::bad_alloc.
  static ByteBlock Uninitialized(std::size_t size);

  char* data() { return block_ ? block_.get() : string_.data(); }
  const char* data() const { return block_ ? block_.get() : string_.data(); }
  std::size_t size() const { return size_; }

  // Keeps the first `size` bytes. REQUIRES: size <= size().
  void Shrink(std::size_t size) { size_ = size; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::string string_;
  std::unique_ptr<char, Free> block_;
  std::size_t size_ = 0;
};

}  // namespace mirn
