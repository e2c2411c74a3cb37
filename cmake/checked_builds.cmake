# Two checked builds beside the normal one:
#   -DMIRN_SANITIZE=ON  every target with AddressSanitizer and UndefinedBehaviorSanitizer
#                       (scripts/test runs the suite on it with MIRN_SANITIZE=1);
#   -DMIRN_FUZZ=ON      the libFuzzer targets of tests/fuzz, which need clang; the
#                       code they reach is built with the same sanitizers.
option(MIRN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MIRN_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)

if(MIRN_SANITIZE OR MIRN_FUZZ)
  # Any undefined behaviour stops the program, so that a test or a fuzz run fails on it.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-unknown-warning-option)  # -Wno-restrict is GCC's
endif()

if(MIRN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MIRN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
