// Throughput of reading a Unicode source: the pass that finds and converts
// UTF-8 (or UTF-16) to CP932, beside the line index that every source costs.
// Prints figures; asserts nothing.
//
//   decode_bench [MEGABYTES]     (default: 200; a generated UTF-8 address list)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/read/join_quoted_lines.h"
#include "core/read/source_decode.h"
#include "core/read/source_lines.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  const std::string line =
      "井上 さくら,いのうえ さくら,719-7766,岡山県倉敷市大手町2-20-1,086-406-2467,"
      "sakura@example.jp,有限会社青葉建設,総務部〜😀\r\n";
  std::string text;
  text.reserve(static_cast<std::size_t>(megabytes) << 20);
  while (text.size() + line.size() <= (static_cast<std::size_t>(megabytes) << 20)) text += line;

  auto start = std::chrono::steady_clock::now();
  std::optional<mirn::DecodedSource> decoded = mirn::DecodeBareUtf8(text);
  const double decode = Seconds(start);
  if (!decoded) return 1;
  const std::size_t cp932_size = decoded->bytes.size();

  start = std::chrono::steady_clock::now();
  const mirn::SourceLines lines = mirn::SourceLines::FromBytes(std::move(decoded->bytes));
  const double index = Seconds(start);

  std::printf("UTF-8 %.1f MB -> CP932 %.1f MB, %zu records, %zu characters as 〓\n",
              text.size() / 1e6, cp932_size / 1e6, lines.count(), decoded->substitution_count);
  std::printf("decode+convert: %.3f s (%.0f MB/s)\n", decode, text.size() / 1e6 / decode);
  // The index's scan tells of quoted line breaks in the same pass.
  std::printf("line index:     %.3f s (%.0f MB/s)%s\n", index, cp932_size / 1e6 / index,
              lines.quoted_line_break() ? ", quoted line breaks found" : "");
  return 0;
}
