// Allocations that fail on request, for the tests of memory running out: the
// program's operator new is replaced so that every allocation of at least
// `fail_from` bytes throws std::bad_alloc while `fail_from` is not 0.
// Include it in one file of a test program only (it defines operator new).
// The sanitizers keep their own allocator, so under AddressSanitizer nothing
// is replaced and those tests skip themselves (tests/support/sanitizers.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tests/support/sanitizers.h"

namespace mirn::testing {

inline std::atomic<std::size_t> fail_from{0};

}  // namespace mirn::testing

#if defined(__SANITIZE_ADDRESS__)
#define MIRN_REPLACE_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRN_REPLACE_OPERATOR_NEW 0
#endif
#endif
#ifndef MIRN_REPLACE_OPERATOR_NEW
#define MIRN_REPLACE_OPERATOR_NEW 1
#endif

#if MIRN_REPLACE_OPERATOR_NEW
// The replacements pair malloc with free, which the compiler cannot see
// through the inlined standard allocators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  const std::size_t limit = mirn::testing::fail_from.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
