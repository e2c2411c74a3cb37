// Destinations as the file store hands them out: a stream written where it
// stands, every failure of it kept once, the writer's report as on a file.
#include "core/platform/destination.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/items/item_texts.h"
#include "core/steps/write_dest_file.h"
#include "core/text/fixed_texts.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn {
namespace {

using testing::FaultyFileStore;
using testing::MemoryFileStore;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::ScratchDir;

// A file of `dir` holding `old_bytes`, open for writing as a shell opens
// standard output: appended to, or at its end without appending (after the
// shell wrote there itself). Closed with the scope.
class OpenedFile {
 public:
  OpenedFile(const ScratchDir& dir, const std::string& old_bytes, bool append)
      : name_(dir.Write("out.mrs", old_bytes)) {
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
    if (!append) ::lseek(fd_, 0, SEEK_END);
  }
  ~OpenedFile() { ::close(fd_); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int fd_ = -1;
};

TEST(StreamDestination, WritesWhereTheStreamStands) {
  for (const bool append : {true, false}) {
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
      SCOPED_TRACE(std::string(prefix) + (append ? " appended to" : " at its end"));
      ScratchDir dir;
      const OpenedFile file(dir, "kept\r\n", append);
      ASSERT_GE(file.fd(), 0);
      const std::string name = prefix + std::to_string(file.fd());
      std::unique_ptr<Destination> out = OpenDestination(SystemFileStore(), name);
      EXPECT_TRUE(out->stream());
      EXPECT_TRUE(out->direct());
      EXPECT_TRUE(out->Append("\"a\"\r\n").ok());
      EXPECT_TRUE(out->Append("\"b\"\r\n").ok());
      EXPECT_TRUE(out->Commit().ok());
      EXPECT_EQ(ReadBytes(file.name()), "kept\r\n\"a\"\r\n\"b\"\r\n");
      EXPECT_GE(::fcntl(file.fd(), F_GETFD), 0) << "the stream itself stays open";
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
      }
      EXPECT_EQ(entries, 1u) << "no new file beside it";
    }
  }
  // Any other name is a file replaced as ever.
  ScratchDir dir;
  const std::string file = dir.Write("dest.mrs", "old");
  std::unique_ptr<Destination> out = OpenDestination(SystemFileStore(), file);
  EXPECT_FALSE(out->stream());
  out->Append("new");
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_TRUE(out->Commit().ok());
  EXPECT_EQ(ReadBytes(file), "new");
}

// A pipe whose reader has gone: EPIPE, never the signal that ends the
// program (this test would not see its end), and no signal left pending.
TEST(StreamDestination, AClosedPipeIsAFailureNotTheEnd) {
  for (const std::size_t size : {std::size_t{10}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    std::unique_ptr<Destination> out =
        OpenDestination(SystemFileStore(), "/proc/self/fd/" + std::to_string(ends[1]));
    EXPECT_EQ(out->Append(std::string(size, 'x')).errnum, EPIPE);
    EXPECT_EQ(out->Append("more").errnum, EPIPE) << "the first failure is kept";
    EXPECT_EQ(out->Commit().errnum, EPIPE);
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    ::close(ends[1]);
  }
}

// A stream closed when the program started is never written: what took its
// number since is no stream.
TEST(StreamDestination, AStreamClosedAtTheStartIsRefused) {
  MemoryFileStore files;
  files.closed_streams.insert(1);
  std::unique_ptr<Destination> out = OpenDestination(files, "/dev/stdout");
  EXPECT_EQ(out->error().errnum, EBADF);
  EXPECT_EQ(out->Append("x").errnum, EBADF);
  EXPECT_EQ(out->Commit().errnum, EBADF);
  EXPECT_EQ(out->error().file, "/dev/stdout");
  EXPECT_FALSE(files.files.count(MemoryFileStore::StreamName(1)));
}

VectorTextList ItemsOfColumns(std::vector<std::size_t> columns) {
  VectorTextList items;
  for (const std::size_t c : columns) items.Append(DestItemText("item", c, "shown"));
  items.Append(std::string(kEndMarker));
  return items;
}

// Every call of a write to standard output fails in turn, as a full disk or
// a reader that went would fail it: what reached the stream stays (the old
// bytes, then the start of the conversion), the records are converted to
// their end (the short record told as on a file), and the stream's failure
// is the report's, told by the caller, once. An interrupted call goes on.
TEST(WriteDestFile, EveryFailedCallOfAStreamKeepsWhatReachedIt) {
  std::string source;
  for (int i = 0; i < 200000; ++i) source += std::to_string(i) + ",\"value\",x\r\n";
  source += "short\r\n";
  SharedData data;
  data.SrcLines = SourceLines::FromBytes(source);
  const VectorTextList items = ItemsOfColumns({3, 1});
  const std::string short_message =
      "1 件のレコードで列が不足しています（最初は 200001 行目の 3 列目）。空の値を書き込みました。";
  const std::string old_bytes = "old\r\n";

  ScratchDir dir;
  std::string converted;
  std::vector<std::string> calls;
  {
    const OpenedFile file(dir, old_bytes, true);
    const std::string name = "/dev/fd/" + std::to_string(file.fd());
    RecordingDesktop desktop;
    FaultyFileStore counting(SystemFileStore());
    const WriteReport report = WriteDestFile(data, items, name, desktop, {}, counting);
    EXPECT_TRUE(report.written());
    EXPECT_EQ(desktop.MessageTexts(), std::vector<std::string>{short_message});
    converted = ReadBytes(file.name()).substr(old_bytes.size());
    calls = counting.calls;
  }
  std::size_t writes = 0;
  for (const std::string& call : calls) writes += call.rfind("WriteSome", 0) == 0;
  ASSERT_GE(writes, 3u) << "written in the blocks the conversion makes, not held whole";

  for (const int error : {ENOSPC, EPIPE, EINTR}) {
    for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
      SCOPED_TRACE("failing " + calls[fail_at - 1] + " with " + std::to_string(error));
      const OpenedFile file(dir, old_bytes, true);
      const std::string name = "/dev/fd/" + std::to_string(file.fd());
      RecordingDesktop desktop;
      FaultyFileStore failing(SystemFileStore());
      failing.fail_at = fail_at;
      failing.fail_error = error;
      const WriteReport report = WriteDestFile(data, items, name, desktop, {}, failing);

      EXPECT_TRUE(report.file_error.ok());
      EXPECT_EQ(report.short_records, 1u);
      EXPECT_EQ(desktop.MessageTexts(), std::vector<std::string>{short_message});
      const std::string written = ReadBytes(file.name());
      ASSERT_TRUE(written.starts_with(old_bytes));
      const std::string reached = written.substr(old_bytes.size());
      if (error == EINTR && calls[fail_at - 1].rfind("WriteSome", 0) == 0) {
        EXPECT_TRUE(report.written());
        EXPECT_TRUE(reached == converted);
        continue;
      }
      EXPECT_FALSE(report.written());
      EXPECT_EQ(report.stream_error.errnum, error);
      EXPECT_EQ(StreamFailedMessage(report.stream_error),
                FileErrorOf(error).Japanese() + "\n" + name);
      EXPECT_TRUE(converted.starts_with(reached)) << "the start of the conversion";
      const bool last_call = fail_at == calls.size();  // letting the stream go
      if (!last_call) {
        EXPECT_LT(reached.size(), converted.size());
      }
    }
  }
}

}  // namespace
}  // namespace mirn
