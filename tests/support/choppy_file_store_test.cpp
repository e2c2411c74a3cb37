/*
 * Checks the awkward stores themselves over a MemoryFileStore, so that the tests built on them can
 * rely on when a call fails and how much a read returns.
 */
#include "tests/support/choppy_file_store.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_store.h"

namespace mirn::testing {
namespace {

// The awkward store is only worth its name if every read is interrupted
// once and cut short, and a named call fails every time.
TEST(ChoppyFileStore, InterruptsEachReadOnceAndCutsItShort) {
  MemoryFileStore memory;
  memory.files["/f"] = "0123456789";
  // Pieces of 3 bytes, so a request for 10 comes back with 3.
  ChoppyFileStore files(memory, 3);
  FileHandle file = -1;
  ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
  char buffer[10];
  std::size_t got = 0;
  EXPECT_EQ(files.ReadSome(file, buffer, 10, &got), EINTR);
  EXPECT_EQ(files.ReadSome(file, buffer, 10, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "012");
  // An offset not read before is interrupted once; the retry starts at 5, wherever the sequential
  // read stood.
  EXPECT_EQ(files.ReadAt(file, 5, buffer, 10, &got), EINTR);
  EXPECT_EQ(files.ReadAt(file, 5, buffer, 10, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "567");
  EXPECT_EQ(files.interrupted(), 2u);

  OffsetlessFileStore offsetless(memory);
  EXPECT_EQ(offsetless.ReadAt(file, 0, buffer, 10, &got), ESPIPE);
  files.Close(file);
}

TEST(FaultyFileStore, CallsStartingWithATextFailEachTime) {
  MemoryFileStore memory;
  memory.directories = {"/a", "/ab", "/b"};
  FaultyFileStore files(memory);
  // Matched as a prefix of the call's text, so "/ab" fails along with "/a" while "/b" gets
  // through.
  files.fail_calls_starting = "MayCreateIn /a";
  files.fail_error = EACCES;
  EXPECT_EQ(files.MayCreateIn("/a"), EACCES);
  EXPECT_EQ(files.MayCreateIn("/a"), EACCES);
  EXPECT_EQ(files.MayCreateIn("/ab"), EACCES);
  EXPECT_EQ(files.MayCreateIn("/b"), 0);
}

}  // namespace
}  // namespace mirn::testing
