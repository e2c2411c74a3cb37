// What a sanitizer build changes for the tests. Under AddressSanitizer the
// allocator ends the program when memory runs out instead of throwing
// std::bad_alloc, so the tests of memory running out are skipped there (they
// run in every other build).
#pragma once

namespace mirn::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAllocationFailureEndsTheProgram = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAllocationFailureEndsTheProgram = true;
#else
inline constexpr bool kAllocationFailureEndsTheProgram = false;
#endif
#else
inline constexpr bool kAllocationFailureEndsTheProgram = false;
#endif

}  // namespace mirn::testing

// Skips the running test in a build whose allocator cannot fail softly.
#define MIRN_SKIP_WITHOUT_SOFT_ALLOCATION_FAILURE()                                    \
  do {                                                                                 \
    if (::mirn::testing::kAllocationFailureEndsTheProgram) {                           \
      GTEST_SKIP() << "AddressSanitizer ends the program when memory runs out";        \
    }                                                                                  \
  } while (0)
