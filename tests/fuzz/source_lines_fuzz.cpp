// The reader against its rules: a file of random bytes, read from disk, gives
// the records a reference line splitter gives (CR LF, LF or CR end a line, a
// last line without an end is a record, one 0x1A at the very end is dropped),
// and no byte other than those is lost or added.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/steps/read_source_file.h"
#include "core/convert/shared_data.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/recording_desktop.h"

namespace {

std::vector<std::string> ReferenceLines(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun and not ended
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

const char* ScratchFile() { return mirn::fuzz::ScratchFile("mirn-fuzz-source"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out << bytes;
    FUZZ_CHECK(out.good());
  }

  mirn::SharedData shared;
  shared.SrcLines = mirn::SourceLines::FromBytes("left from an earlier source\r\n");
  // The line rules of bytes as they stand: random bytes that happen to be
  // UTF-8 are not converted.
  shared.SrcReading.encoding = mirn::EncodingChoice::kCp932;
  mirn::testing::RecordingDesktop desktop;
  FUZZ_CHECK(mirn::ReadSourceFile(shared, ScratchFile(), desktop));
  FUZZ_CHECK(desktop.messages.empty());
  FUZZ_CHECK(!shared.SrcOpenFailed);

  const std::vector<std::string> expected = ReferenceLines(bytes);
  FUZZ_CHECK(shared.SrcLineCount() == expected.size());
  std::size_t kept = 0;
  for (std::size_t r = 1; r <= shared.SrcLineCount(); ++r) {
    const std::string_view record = shared.SrcLines[r];
    FUZZ_CHECK(record == expected[r - 1]);
    FUZZ_CHECK(record.find_first_of("\r\n") == std::string_view::npos);
    kept += record.size();
  }
  // Every byte is a record's byte, a line end, or the one end-of-file marker.
  std::size_t ends = 0;
  for (char c : bytes) ends += (c == '\r' || c == '\n') ? 1 : 0;
  const bool marker = !bytes.empty() && bytes.back() == '\x1a';
  FUZZ_CHECK(kept + ends + (marker ? 1 : 0) == bytes.size());
  return 0;
}
