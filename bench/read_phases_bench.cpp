// Where the time of reading a large source goes: the file read into memory,
// the scan that tells whether it is bare UTF-8 (for a bare UTF-8 source: its
// decoding to CP932, then its records joined by the spreadsheet rules, which
// the automatic choice takes for it), the line index, and the whole reading
// of the window, each beside a bare sequential read of the same file in the
// same round. Prints figures; asserts nothing.
//
//   read_phases_bench [--mb N] [--rounds R] [SOURCE]
//
// Without SOURCE a comma-separated list of N MB (default 1000) is generated
// under /tmp and removed afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/address_list.h"
#include "bench/bench_support.h"
#include "core/commands/read_source_file.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/read_whole_file.h"
#include "core/read/source_decode.h"
#include "core/read/source_lines.h"
#include "core/convert/shared_data.h"

namespace {

using mirn::bench::Clock;
using mirn::bench::Median;
using mirn::bench::Since;
using mirn::bench::TimeBareRead;

}  // namespace

int main(int argc, char** argv) {
  double megabytes = 1000;
  int rounds = 3;
  std::string source;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mb" && i + 1 < argc) megabytes = std::atof(argv[++i]);
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else source = arg;
  }
  const bool generated = source.empty();
  if (generated) {
    source = "/tmp/mirn_read_phases_bench.csv";
    if (!mirn::bench::WriteAddressList(source, megabytes, false)) return 1;
  }
  struct stat st {};
  ::stat(source.c_str(), &st);

  std::vector<double> bare, read, utf8, join, index, whole;
  bool is_utf8 = false;
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(TimeBareRead(source));
    auto start = Clock::now();
    mirn::ReadFileResult file = mirn::ReadWholeFile(mirn::SystemFileStore(), source, false);
    read.push_back(Since(start));
    if (!file.ok()) {
      std::fprintf(stderr, "cannot read %s\n", source.c_str());
      return 1;
    }
    start = Clock::now();
    std::optional<mirn::DecodedSource> decoded =
        mirn::DecodeBareUtf8(std::string_view(file.bytes.data(), file.bytes.size()));
    utf8.push_back(Since(start));
    is_utf8 = decoded.has_value();
    mirn::ByteBuffer text = is_utf8 ? std::move(decoded->bytes) : std::move(file.bytes);
    decoded.reset();
    file.bytes = mirn::ByteBuffer();
    start = Clock::now();
    if (is_utf8) {
      const char separator = mirn::SheetCommaSeparator(std::string_view(text.data(), text.size()));
      mirn::JoinSheetRecords(text, separator);
    }
    join.push_back(Since(start));
    start = Clock::now();
    const mirn::SourceLines lines = mirn::SourceLines::FromBytes(std::move(text));
    index.push_back(Since(start));
    if (lines.count() == 0) std::fprintf(stderr, "unexpected source\n");

    mirn::bench::SilentDesktop desktop;
    auto data = std::make_unique<mirn::SharedData>();
    start = Clock::now();
    mirn::ReadSourceFile(*data, source, desktop);
    whole.push_back(Since(start));
  }
  const double bare_s = Median(bare);
  std::printf("source               %.1f MB\n", static_cast<double>(st.st_size) / 1e6);
  std::printf("bare read            %.3f s\n", bare_s);
  std::printf("read into memory     %.3f s  %.2f x\n", Median(read), Median(read) / bare_s);
  std::printf("%s %.3f s  %.2f x\n", is_utf8 ? "UTF-8 decoded       " : "bare UTF-8 scan     ",
              Median(utf8), Median(utf8) / bare_s);
  if (is_utf8) {
    std::printf("records joined       %.3f s  %.2f x\n", Median(join), Median(join) / bare_s);
  }
  std::printf("line index           %.3f s  %.2f x\n", Median(index), Median(index) / bare_s);
  std::printf("whole reading        %.3f s  %.2f x\n", Median(whole), Median(whole) / bare_s);
  std::printf("medians of %d rounds\n", rounds);
  if (generated) std::remove(source.c_str());
  return 0;
}
