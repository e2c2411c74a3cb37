# What keeps a clean build short (CI builds every target from nothing):
#   - unity builds of the libraries: the sources of one folder are compiled
#     as one unit, so that the headers they share are read once;
#   - precompiled headers where a test program's files all read the same
#     large headers (GoogleTest; Qt Test and Qt Widgets).
# -DMIRN_UNITY_BUILD=OFF compiles every file alone, which rebuilds less after
# a change to one file and shows a file that lacks an include of its own.
option(MIRN_UNITY_BUILD "Compile the libraries one folder at a time" ON)

# Files that share a unit share their unnamed namespaces, so two helpers of
# one name in one folder clash; these files are compiled alone.
set(mirn_unity_build_alone
  ${PROJECT_SOURCE_DIR}/core/convert/convert_source_file.cpp  # kBlockBytes, as convert_records.cpp
  ${PROJECT_SOURCE_DIR}/core/read/source_decode.cpp           # kPartBytes, as read_in_parts.cpp
  ${PROJECT_SOURCE_DIR}/core/settings/state_file.cpp)         # Environment, as ini_file_name.cpp

# The libraries named are built as unity builds, one unit per folder: a new
# file joins the unit of its own folder and no other.
function(mirn_unity_build)
  if(NOT MIRN_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${target_dir})
      # What moc and rcc write stays out: it is compiled as they arrange.
      string(FIND ${source} "${PROJECT_SOURCE_DIR}/" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      get_filename_component(folder ${source} DIRECTORY)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
      string(MAKE_C_IDENTIFIER ${folder} group)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP ${group})
    endforeach()
    set_source_files_properties(${mirn_unity_build_alone} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()

# GCC before 13 forgets, for the system headers in a precompiled header, that
# their warnings are not shown, and then warns falsely inside std::string's
# operator+ (its bug 105329, as -Wno-restrict in CMakeLists.txt): every such
# warning points into libstdc++'s char_traits.h.
function(mirn_precompiled_header_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-array-bounds)
  endif()
endfunction()

# Every file of the core and batch tests reads GoogleTest, which costs a
# third of what most of those files cost to compile.
function(mirn_precompile_gtest_headers target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <filesystem> <string> <vector>)
  mirn_precompiled_header_warnings(${target})
endfunction()

# Every window test file reads Qt Test and Qt Widgets, which cost more to read
# than the rest of most of those files costs to compile.
function(mirn_precompile_qt_test_headers target)
  target_precompile_headers(${target} PRIVATE
    <QtTest> <QtWidgets> <filesystem> <functional> <memory> <string> <vector>)
  mirn_precompiled_header_warnings(${target})
endfunction()
