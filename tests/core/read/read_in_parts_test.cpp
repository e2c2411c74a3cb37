/*
 * Checks that a whole file reads back as the same bytes whether it is taken by reads at offsets or
 * in one sequential pass, and that one failed part fails the whole read. Each test writes a
 * scratch file and reads it through ReadWholeFile. The store handed in steers the way taken: one
 * counts its reads at offsets and can refuse them, the other offers none.
 */
#include "core/read/read_in_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

#include "core/read/read_whole_file.h"
#include "tests/support/choppy_file_store.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::ScratchDir;

std::string Bytes(const ByteBuffer& bytes) { return std::string(bytes.data(), bytes.size()); }

// The size is the seed, so a given size yields the same bytes on each run.
std::string RandomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string content(size, '\0');
  for (char& c : content) c = static_cast<char>(random());
  return content;
}

// The real disk read at offsets, counting those reads, failing the ones from
// `fail_from` on when it is set.
class OffsetReadingStore : public FaultyFileStore {
 public:
  OffsetReadingStore() : FaultyFileStore(SystemFileStore()) {}
  int ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size,
             std::size_t* got) override {
    ++reads_at;
    // Only the starting offset counts: with fail_from at 100, a read of 50 bytes from 80 still
    // goes through. Zero turns failing off.
    if (fail_from > 0 && offset >= fail_from) return EIO;
    return SystemFileStore().ReadAt(file, offset, buffer, size, got);
  }
  // Atomic, since parts may be read on several threads at once.
  std::atomic<int> reads_at{0};
  std::size_t fail_from = 0;
};

TEST(ReadInParts, AWholeFileReadsTheSameBytesInPartsOrInOnePass) {
  ScratchDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{40} << 20,
                           (std::size_t{37} << 20) + 11}) {
    SCOPED_TRACE(size);
    const std::string content = RandomBytes(size);
    const std::string file = dir.Write("f" + std::to_string(size), content);

    OffsetReadingStore in_parts;
    const ReadFileResult parts = ReadWholeFile(in_parts, file, false);
    ASSERT_TRUE(parts.ok());
    EXPECT_TRUE(Bytes(parts.bytes) == content);
    // 40 MiB and 37 MiB + 11 lie above the 16 MiB mark and need several reads; 0 and 5 bytes may
    // take one at most.
    EXPECT_EQ(in_parts.reads_at > 1, size > (std::size_t{16} << 20)) << "large files in parts";

    testing::OffsetlessFileStore sequential(SystemFileStore());  // reads no offsets
    const ReadFileResult one_pass = ReadWholeFile(sequential, file, false);
    ASSERT_TRUE(one_pass.ok());
    EXPECT_TRUE(Bytes(one_pass.bytes) == content);
    EXPECT_FALSE(one_pass.in_parts);
  }
}

TEST(ReadInParts, AFailedPartIsTheErrorOfTheWholeRead) {
  ScratchDir dir;
  const std::size_t size = std::size_t{40} << 20;
  const std::string file = dir.Write("f", RandomBytes(size));
  OffsetReadingStore store;
  // Reads starting below 20 MiB are let through, yet the result must hold no bytes.
  store.fail_from = size / 2;

  const ReadFileResult result = ReadWholeFile(store, file, false);

  EXPECT_EQ(result.error, FileErrorOf(EIO, file));
  EXPECT_EQ(result.bytes.size(), 0u);
}

}  // namespace
}  // namespace mirn
