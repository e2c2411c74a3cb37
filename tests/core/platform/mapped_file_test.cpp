#include "core/platform/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::ScratchDir;

std::unique_ptr<MappedFile> MapFile(const std::string& name, std::size_t size) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  std::unique_ptr<MappedFile> mapping;
  EXPECT_EQ(MappedFile::Map(fd, size, &mapping), 0);
  ::close(fd);  // the mapping outlives the descriptor
  return mapping;
}

// Every byte, read from the first to the last.
std::string ReadAll(const MappedFile& file) { return std::string(file.data(), file.size()); }

// The file that shrinks under its mapping: its lost pages read as zero
// bytes, with no fault that ends the program, and the mapping says so. A
// file that grew, or was written in place, is changed too; one that was
// removed keeps its bytes.
TEST(MappedFile, AFileThatShrinksReadsAsZerosAndTellsItChanged) {
  ScratchDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string bytes;
  for (std::size_t i = 0; i < 5 * page + 123; ++i) bytes += static_cast<char>('a' + i % 26);
  struct Case {
    const char* what;
    void (*change)(const std::string& name);
    std::size_t kept;  // bytes the mapping still reads as they were
    bool changed;
    bool cut = false;  // the bytes past `kept` read as zeros
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, bytes.size(), false},
      {"removed", [](const std::string& name) { ::unlink(name.c_str()); }, bytes.size(), false},
      {"grown",
       [](const std::string& name) {
         const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, "more", 4), 4);
         ::close(fd);
       },
       bytes.size(), true},
      {"written in place",
       [](const std::string& name) {
         const int fd = ::open(name.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "ZZ", 2, 10), 2);
         ::close(fd);
       },
       10, true},
      {"cut to a page and a half",
       [](const std::string& name) { ASSERT_EQ(::truncate(name.c_str(), 6000), 0); }, 6000,
       true, true},
      {"emptied", [](const std::string& name) { ASSERT_EQ(::truncate(name.c_str(), 0), 0); }, 0,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.Write("source.csv", bytes);
    // An hour old, so that any write gives it a later time than the
    // system's coarse clock might.
    const struct timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), hour_ago, 0), 0);
    const std::unique_ptr<MappedFile> file = MapFile(name, bytes.size());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->size(), bytes.size());
    c.change(name);
    const std::string read = ReadAll(*file);
    EXPECT_EQ(read.substr(0, c.kept), bytes.substr(0, c.kept));
    if (c.cut) {
      EXPECT_EQ(read.find_first_not_of('\0', c.kept), std::string::npos) << "zeros past the cut";
    }
    EXPECT_EQ(file->changed(), c.changed);
  }
}

// Several mappings at once, one of them cut: only that one changed.
TEST(MappedFile, OnlyTheMappingThatLostPagesChanged) {
  ScratchDir dir;
  const std::string bytes(3 << 16, 'x');
  const std::string first = dir.Write("first.csv", bytes);
  const std::string second = dir.Write("second.csv", bytes);
  const std::unique_ptr<MappedFile> a = MapFile(first, bytes.size());
  const std::unique_ptr<MappedFile> b = MapFile(second, bytes.size());
  ASSERT_EQ(::truncate(second.c_str(), 10), 0);
  EXPECT_EQ(ReadAll(*a), bytes);
  EXPECT_EQ(ReadAll(*b).substr(0, 10), bytes.substr(0, 10));
  EXPECT_FALSE(a->changed());
  EXPECT_TRUE(b->changed());
}

// A bus fault that is no mapping's still ends the program as it would have.
TEST(MappedFileDeathTest, AFaultElsewhereStillEndsTheProgram) {
  ScratchDir dir;
  const std::string name = dir.Write("source.csv", "a,b\r\n");
  const std::unique_ptr<MappedFile> file = MapFile(name, 5);
  EXPECT_DEATH(::raise(SIGBUS), "");
}

}  // namespace
}  // namespace mirn
