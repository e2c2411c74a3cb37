// Memory that runs out once the destination has replaced the old file: the
// write is done, and the report says what happened, not that nothing was
// written. Memory that runs out while a large Unicode source is decoded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/read/source_decode.h"
#include "core/commands/write_dest_file.h"
#include "tests/support/memory_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/sanitizers.h"


namespace mirn {
namespace {

using testing::MemoryFileStore;
using testing::RecordingDesktop;
using testing::fail_from;

// Memory runs out as soon as the new file has taken the destination's name.
struct ExhaustedAfterRename : MemoryFileStore {
  int Rename(const std::string& from, const std::string& to) override {
    const int error = MemoryFileStore::Rename(from, to);
    if (error == 0 && to == "/d/dest.mrs") fail_from = std::size_t{1} << 20;
    return error;
  }
};

TEST(MemoryAfterWrite, AWrittenFileIsReportedAsWritten) {
  MIRN_SKIP_WITHOUT_SOFT_ALLOCATION_FAILURE();
  const std::string wide(std::size_t{3} << 20, 'x');
  ExhaustedAfterRename files;
  files.files["/d/dest.mrs"] = "old";
  SharedData data;
  data.SrcLines = SourceLines::FromBytes("a,b\r\n" + wide + ",c\r\n");
  VectorTextList items({"x         : [ 1] : a", "----End Of List---"});
  RecordingDesktop desktop;
  WriteReport report;
  try {
    report = WriteDestFile(data, items, "/d/dest.mrs", desktop, {}, files);
  } catch (const std::bad_alloc&) {
    fail_from = 0;
    FAIL() << "memory that ran out after the file was written ended the write";
  }
  fail_from = 0;
  EXPECT_TRUE(report.ok()) << report.last_error;
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(files.files["/d/dest.mrs"] == "\"a\"\r\n\"" + wide + "\"\r\n");
}

// Every thread that decodes a large source needs a buffer of its own for
// its pieces: none to be had is memory running out (which the reading
// reports, keeping the records read before), not a text half decoded.
TEST(MemoryWhileDecoding, NoBufferForThePiecesIsMemoryRunningOut) {
  MIRN_SKIP_WITHOUT_SOFT_ALLOCATION_FAILURE();
  const std::string line = "山田,東京都千代田区\r\n";  // 21 bytes in CP932
  std::string utf8;
  std::size_t lines = 0;
  for (; utf8.size() < (std::size_t{24} << 20); ++lines) utf8 += line;
  fail_from = std::size_t{1} << 20;  // the pieces' buffers; the text's own is taken apart
  bool ran_out = false;
  try {
    DecodeSource(utf8, SourceEncoding::kUtf8);
  } catch (const std::bad_alloc&) {
    ran_out = true;
  }
  fail_from = 0;
  EXPECT_TRUE(ran_out);
  EXPECT_EQ(DecodeSource(utf8, SourceEncoding::kUtf8).bytes.size(), lines * 21);
}

}  // namespace
}  // namespace mirn
