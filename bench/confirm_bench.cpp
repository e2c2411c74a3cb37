// What 確定 costs on a generated CP932 address list: the check of every
// record before writing, then the write itself with a progress callback that
// counts its calls (the progress dialog's cost is in what it draws, not in
// being asked). Prints the medians of several rounds; asserts nothing.
//
//   confirm_bench [--rounds R] [RECORDS] [DEST]   (defaults: 5, 1000000, a file in /tmp)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "core/convert/column_plan.h"
#include "core/assignment/item_lists.h"
#include "core/convert/shared_data.h"
#include "core/convert/source_check.h"
#include "core/commands/write_dest_file.h"

namespace {

using mirn::bench::Median;
using mirn::bench::SilentDesktop;
using mirn::bench::Since;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = mirn::bench::TakeRounds(argc, argv, 5);
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dest = argc > 2 ? argv[2] : "/tmp/mirn_confirm_bench.mrs";

  // ｲﾉｳｴ ｻｸﾗ,井上　さくら,様,719-7766,"岡山県倉敷市大手町2-20-1",,086-406-2467
  const std::string line =
      "\xB2\xC9\xB3\xB4 \xBB\xB8\xD7,\x88\xE4\x8F\xE3\x81\x40\x82\xB3\x82\xAD\x82\xE7,"
      "\x97\x6C,719-7766,\"\x89\xAA\x8E\x52\x8C\xA7\x91\x71\x95\x7E\x8E\x73 2-20-1, A\",,"
      "086-406-2467\r\n";
  std::string source;
  source.reserve(line.size() * static_cast<std::size_t>(records));
  for (long i = 0; i < records; ++i) source += line;
  const double megabytes = static_cast<double>(source.size()) / 1e6;

  mirn::SharedData data;
  data.SrcLines = mirn::SourceLines::FromBytes(std::move(source));
  mirn::VectorTextList fields, items;
  mirn::ShowRecord(data, 1, fields);
  mirn::FillItemList(fields, items);

  std::vector<double> checks, writes;
  mirn::SourceCheck check;
  mirn::WriteReport report;
  std::size_t calls = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = mirn::bench::Clock::now();
    check = mirn::CheckSource(data, mirn::PlanFromItems(items).columns);
    checks.push_back(Since(start));

    SilentDesktop desktop;
    calls = 0;
    start = mirn::bench::Clock::now();
    report = mirn::WriteDestFile(data, items, dest, desktop, [&](std::size_t, std::size_t) {
      ++calls;
      return true;
    });
    writes.push_back(Since(start));
  }
  const double check_seconds = Median(checks);
  const double write_seconds = Median(writes);

  std::printf("records            %ld (%.1f MB)\n", records, megabytes);
  std::printf("check              %.3f s  (%.0f MB/s; %s)\n", check_seconds,
              megabytes / check_seconds, check.Safe() ? "safe" : "not safe");
  std::printf("write              %.3f s  (%.0f MB/s)\n", write_seconds, megabytes / write_seconds);
  std::printf("progress calls     %zu (every %.0f ms)\n", calls,
              calls > 0 ? write_seconds * 1000.0 / static_cast<double>(calls) : 0.0);
  std::printf("errors             %zu\n", report.error_count);
  std::printf("medians of %d rounds\n", rounds);
  std::remove(dest.c_str());
  return 0;
}
