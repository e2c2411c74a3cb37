#include "core/read/read_whole_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/read/read_fully_at.h"
#include "tests/support/choppy_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ChoppyFileStore;
using testing::MemoryFileStore;
using testing::OffsetlessFileStore;
using testing::ScratchDir;

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string content(size, '\0');
  for (char& c : content) c = static_cast<char>(random());
  return content;
}

// Large enough to be read in parts on several threads.
constexpr std::size_t kLargeFile = (std::size_t{16} << 20) + 5;

// Every read interrupted once and cut short, or a store that cannot read at
// an offset: the whole file still arrives, in one pass or in parts.
TEST(ReadWholeFile, InterruptedShortAndSequentialReadsGiveTheWholeFile) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t piece;     // the most bytes one read hands back; 0: a store without offsets
    bool reads_at_offsets;  // whether the reading goes through ReadAt
  };
  const Case cases[] = {
      {"a small file, interrupted, 3 bytes a read", 1000, 3, false},
      {"an empty file, interrupted", 0, 3, false},
      {"a large file in parts, interrupted, 4099 bytes a read", kLargeFile, 4099, true},
      {"a small file, a store without offsets", 1000, 0, false},
      {"a large file, a store without offsets", kLargeFile, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = RandomBytes(c.size);
    const std::string file = dir.Write("f" + std::to_string(c.size), content);
    ChoppyFileStore choppy(SystemFileStore(), c.piece);
    OffsetlessFileStore offsetless(SystemFileStore());
    FileStore& files = c.piece > 0 ? static_cast<FileStore&>(choppy) : offsetless;

    const ReadFileResult result = ReadWholeFile(files, file, false);

    ASSERT_EQ(result.error, 0);
    EXPECT_TRUE(std::string(result.bytes.data(), result.bytes.size()) == content);
    if (c.piece > 0) {
      EXPECT_GT(choppy.interrupted(), 0u);
    } else {
      EXPECT_EQ(offsetless.reads_at > 0, c.reads_at_offsets) << "offsets asked for";
    }
  }
}

// Reads of a stretch at an offset go on after an interrupted or short read,
// and are short only where the file ends.
TEST(ReadFullyAt, InterruptedAndShortReadsGiveTheWholeStretch) {
  const std::string content = "0123456789abcdefghij";
  MemoryFileStore memory;
  memory.files["/f"] = content;
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {0, 20, content},
      {3, 11, "3456789abcd"},
      {15, 10, "fghij"},  // past the end: as far as the file goes
      {19, 1, "j"},
      {20, 1, ""},
      {40, 4, ""},
      {5, 0, ""},
  };
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", " + std::to_string(c.offset) +
                   "+" + std::to_string(c.size));
      ChoppyFileStore files(memory, piece);
      FileHandle file = -1;
      ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
      std::string buffer(c.size, '\0');
      std::size_t got = 99;

      EXPECT_EQ(ReadFullyAt(files, file, c.offset, buffer.data(), c.size, &got), 0);

      EXPECT_EQ(got, c.expected.size());
      EXPECT_EQ(buffer.substr(0, got), c.expected);
      files.Close(file);
    }
  }
}

// A read that fails halfway is the error, and says how far it came.
TEST(ReadFullyAt, AFailedReadGivesTheErrorAndTheBytesBeforeIt) {
  MemoryFileStore memory;
  memory.files["/f"] = "0123456789";
  testing::FaultyFileStore files(memory);
  FileHandle file = -1;
  ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
  files.fail_at = files.calls.size() + 2;  // the second read
  files.fail_error = EIO;
  ChoppyFileStore choppy(files, 4);
  char buffer[10];
  std::size_t got = 0;

  EXPECT_EQ(ReadFullyAt(choppy, file, 0, buffer, sizeof buffer, &got), EIO);

  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
}

}  // namespace
}  // namespace mirn
