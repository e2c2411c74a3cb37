// A buffer of bytes that growing does not zero: a file is read straight into
// it, so a large source costs one pass of the disk's bytes and no more.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace mirn {

// Gives new elements no value (default-initialised) instead of zero.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<char, UninitializedAllocator<char>>;

}  // namespace mirn
