// Throughput of reading a Unicode source: the pass that finds and converts
// UTF-8 (or UTF-16) to CP932, beside the line index that every source costs.
// Prints the medians of several rounds; asserts nothing.
//
//   decode_bench [--rounds R] [MEGABYTES]   (defaults: 5, 200; a generated UTF-8 address list)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "core/read/join_quoted_lines.h"
#include "core/read/source_decode.h"
#include "core/read/source_lines.h"

int main(int argc, char** argv) {
  using mirn::bench::Since;
  const int rounds = mirn::bench::TakeRounds(argc, argv, 5);
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  const std::string line =
      "井上 さくら,いのうえ さくら,719-7766,岡山県倉敷市大手町2-20-1,086-406-2467,"
      "sakura@example.jp,有限会社青葉建設,総務部〜😀\r\n";
  std::string text;
  text.reserve(static_cast<std::size_t>(megabytes) << 20);
  while (text.size() + line.size() <= (static_cast<std::size_t>(megabytes) << 20)) text += line;

  std::vector<double> decodes, indexes;
  std::size_t cp932_size = 0, records = 0, substitutions = 0;
  bool quoted_line_break = false;
  for (int round = 0; round < rounds; ++round) {
    auto start = mirn::bench::Clock::now();
    std::optional<mirn::DecodedSource> decoded = mirn::DecodeBareUtf8(text);
    decodes.push_back(Since(start));
    if (!decoded) return 1;
    cp932_size = decoded->bytes.size();
    substitutions = decoded->substitution_count;

    start = mirn::bench::Clock::now();
    const mirn::SourceLines lines = mirn::SourceLines::FromBytes(std::move(decoded->bytes));
    indexes.push_back(Since(start));
    records = lines.count();
    quoted_line_break = lines.quoted_line_break();
  }
  const double decode = mirn::bench::Median(decodes);
  const double index = mirn::bench::Median(indexes);

  std::printf("UTF-8 %.1f MB -> CP932 %.1f MB, %zu records, %zu characters as 〓\n",
              text.size() / 1e6, cp932_size / 1e6, records, substitutions);
  std::printf("decode+convert: %.3f s (%.0f MB/s)\n", decode, text.size() / 1e6 / decode);
  // The index's scan tells of quoted line breaks in the same pass.
  std::printf("line index:     %.3f s (%.0f MB/s)%s\n", index, cp932_size / 1e6 / index,
              quoted_line_break ? ", quoted line breaks found" : "");
  std::printf("medians of %d rounds\n", rounds);
  return 0;
}
