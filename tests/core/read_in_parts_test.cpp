/*
 * Checks that ReadInPartsAndClose returns a file's exact bytes at sizes from nothing to 40 MiB,
 * and that it also reads a pipe, which has no size to ask for beforehand, until the end of the
 * stream.
 */
#include "core/read_in_parts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>

#include "core/read_whole_file.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;

std::string Bytes(const ByteBlock& block) { return std::string(block.data(), block.size()); }

TEST(ReadInPartsAndClose, GivesTheBytesOfTheFileWhateverItsSize) {
  std::mt19937 random(3);
  ScratchDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{40} << 20,
                           (std::size_t{37} << 20) + 11}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(random());
    const std::string file = dir.Write("f" + std::to_string(size), content);
    int error = 0;
    const ReadInPartsResult result = ReadInPartsAndClose(OpenForReading(file, &error));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.bytes.size(), size);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing megabytes of random bytes, as
    // EXPECT_EQ would.
    EXPECT_TRUE(Bytes(result.bytes) == content);
  }
}

TEST(ReadInPartsAndClose, APipeIsReadToItsEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string content(200000, 'x');
  // Writing needs its own thread: 200000 bytes exceed a pipe's usual 64 KiB capacity, so write
  // blocks until the reader drains it. Closing fds[1] gives the reader its end of file.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(fds[1], content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  const ReadInPartsResult result = ReadInPartsAndClose(fds[0]);
  writer.join();
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(Bytes(result.bytes) == content);
}

}  // namespace
}  // namespace mirn
