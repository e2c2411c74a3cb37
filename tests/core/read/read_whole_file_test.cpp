#include "core/read/read_whole_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/read/read_range.h"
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

// Every read interrupted once and cut short, or handles that cannot be read
// at an offset: the whole file still arrives, in one pass or in parts.
TEST(ReadWholeFile, InterruptedShortAndSequentialReadsGiveTheWholeFile) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t piece;     // the most bytes one read hands back; 0: handles without offsets
    bool reads_at_offsets;  // whether the reading goes through ReadAt
  };
  const Case cases[] = {
      {"a small file, interrupted, 3 bytes a read", 1000, 3, false},
      {"an empty file, interrupted", 0, 3, false},
      {"a large file in parts, interrupted, 4099 bytes a read", kLargeFile, 4099, true},
      {"a small file, handles without offsets", 1000, 0, false},
      {"a large file, handles without offsets", kLargeFile, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = RandomBytes(c.size);
    const std::string file = dir.Write("f" + std::to_string(c.size), content);
    ChoppyFileStore choppy(SystemFileStore(), c.piece);
    OffsetlessFileStore offsetless(SystemFileStore());
    FileStore& files = c.piece > 0 ? static_cast<FileStore&>(choppy) : offsetless;

    const ReadFileResult result = ReadWholeFile(files, file, false);

    ASSERT_EQ(result.error, FileErrorOf(0, file));
    EXPECT_TRUE(std::string(result.bytes.data(), result.bytes.size()) == content);
    if (c.piece > 0) {
      EXPECT_GT(choppy.interrupted(), 0u);
    } else {
      EXPECT_EQ(offsetless.reads_at > 0, c.reads_at_offsets) << "offsets asked for";
    }
  }
}

// A descriptor's name is the stream the store hands out, read from where it
// stands however awkward its reads, never opened by its name nor read at an
// offset; a stream that was closed cannot be read to its end.
TEST(ReadWholeFile, AStreamsNameReadsTheStreamTheStoreHandsOut) {
  const std::string content = RandomBytes(100000);
  MemoryFileStore memory;
  memory.streams[0] = content;
  memory.streams[3] = "three";
  struct Case {
    const char* name;
    int error;
    std::string expected;
  };
  const Case cases[] = {
      {"/dev/stdin", 0, content},
      {"/dev/fd/0", 0, content},
      {"/proc/self/fd/3", 0, "three"},
      {"/dev/fd/5", EBADF, ""},  // closed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FaultyFileStore recording(memory);
    ChoppyFileStore files(recording, 999);

    const ReadFileResult result = ReadWholeFile(files, c.name, true);

    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.error, FileErrorOf(c.error, c.name));
    EXPECT_TRUE(std::string(result.bytes.data(), result.bytes.size()) == c.expected);
    for (const std::string& call : recording.calls) {
      EXPECT_TRUE(call.rfind("OpenStream ", 0) == 0 || call.rfind("ReadSome ", 0) == 0 ||
                  call.rfind("Close ", 0) == 0)
          << call;
    }
  }

  // A stream whose read fails halfway gives the error and no bytes, never
  // the part before it as though it were the whole.
  for (const std::size_t fail_at : {1, 2, 5}) {
    SCOPED_TRACE("failing read " + std::to_string(fail_at));
    testing::FaultyFileStore failing(memory);
    failing.fail_matching = "ReadSome stream 0";
    failing.fail_matching_at = fail_at;
    failing.fail_error = EIO;
    ChoppyFileStore files(failing, 20000);

    const ReadFileResult result = ReadWholeFile(files, "/dev/stdin", true);

    EXPECT_EQ(result.error, FileErrorOf(EIO, "/dev/stdin"));
    EXPECT_EQ(result.bytes.size(), 0u);
  }
}

// Reads of a stretch go on after an interrupted or short read, and are short
// only where the file ends; at offsets or from where the handle stands.
TEST(ReadRange, InterruptedAndShortReadsGiveTheWholeStretch) {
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
  for (const ReadWay way : {ReadWay::kAtOffsets, ReadWay::kSequential}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(way == ReadWay::kAtOffsets ? "at offsets" : "sequentially") +
                     ", pieces of " + std::to_string(piece) + ", " + std::to_string(c.offset) +
                     "+" + std::to_string(c.size));
        ChoppyFileStore files(memory, piece);
        FileHandle file = -1;
        ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
        if (way == ReadWay::kSequential) {
          // Sequentially the stretch is where the handle stands.
          std::string skipped(c.offset, '\0');
          ReadRange(files, file, way, 0, c.offset, skipped.data());
        }
        std::string buffer(c.size, '\0');
        std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;

        const RangeRead read =
            ReadRange(files, file, way, c.offset, c.offset + c.size, buffer.data(),
                      [&](std::uint64_t begin, std::uint64_t end) { pieces.push_back({begin, end}); });

        EXPECT_EQ(read.error, 0);
        const std::size_t got = static_cast<std::size_t>(read.end - c.offset);
        EXPECT_EQ(got, c.expected.size());
        EXPECT_EQ(buffer.substr(0, got), c.expected);
        // The pieces follow each other over what was read, none larger than a read gives.
        std::uint64_t at = c.offset;
        for (const auto& [begin, end] : pieces) {
          EXPECT_EQ(begin, at);
          EXPECT_LE(end - begin, piece);
          at = end;
        }
        EXPECT_EQ(at, read.end);
        files.Close(file);
      }
    }
  }
}

// A read that fails halfway is the error, and says how far it came.
TEST(ReadRange, AFailedReadGivesTheErrorAndTheBytesBeforeIt) {
  MemoryFileStore memory;
  memory.files["/f"] = "0123456789";
  testing::FaultyFileStore files(memory);
  FileHandle file = -1;
  ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
  files.fail_at = files.calls.size() + 2;  // the second read
  files.fail_error = EIO;
  ChoppyFileStore choppy(files, 4);
  char buffer[10];

  const RangeRead read = ReadRange(choppy, file, ReadWay::kAtOffsets, 0, sizeof buffer, buffer);

  EXPECT_EQ(read.error, EIO);
  EXPECT_EQ(read.end, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
}

// The end check tells a file that is still the size it was from one that
// grew or shrank, through reads as awkward as they come.
TEST(FileEndsAt, TellsAFileThatGrewOrShrank) {
  MemoryFileStore memory;
  memory.files["/f"] = "0123456789";
  ChoppyFileStore files(memory, 1);
  FileHandle file = -1;
  ASSERT_EQ(files.OpenForReading("/f", true, &file), 0);
  const std::pair<std::uint64_t, bool> cases[] = {{10, true}, {9, false}, {11, true}, {0, false}};
  for (const auto& [size, ends] : cases) {
    SCOPED_TRACE(size);
    bool found = !ends;
    EXPECT_EQ(FileEndsAt(files, file, size, &found), 0);
    // Past the end nothing is there either: a file that shrank is told by
    // the read of its last bytes coming short, not by this check.
    EXPECT_EQ(found, ends);
  }
  files.Close(file);
}

}  // namespace
}  // namespace mirn
