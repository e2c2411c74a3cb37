// Browsing a large source: showing a record splits only that record and
// rebuilds the destination items, whatever the number of records. Prints the
// time per record shown, the median of several rounds; asserts nothing.
//
//   browse_bench [--rounds R] [RECORDS]     (defaults: 5 rounds, 1000000 records)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "core/assignment/item_lists.h"
#include "core/convert/shared_data.h"

int main(int argc, char** argv) {
  const int rounds = mirn::bench::TakeRounds(argc, argv, 5);
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string source;
  for (long i = 1; i <= records; ++i) {
    source += std::to_string(i) + ",\"name, " + std::to_string(i) + "\",zip,addr1,addr2,tel\r\n";
  }
  mirn::SharedData data;
  data.SrcLines = mirn::SourceLines::FromBytes(std::move(source));
  mirn::VectorTextList fields, items;
  mirn::ShowRecord(data, 1, fields);
  mirn::FillItemList(fields, items);

  constexpr int kShows = 100000;
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = mirn::bench::Clock::now();
    std::size_t n = 1;
    for (int i = 0; i < kShows; ++i) {
      n = (n * 7919 + 13) % static_cast<std::size_t>(records) + 1;  // jump about the file
      mirn::ShowRecord(data, n, fields);
      mirn::RefreshItemValues(items, fields);
    }
    times.push_back(mirn::bench::Since(start));
  }
  std::printf("records   %ld\n", records);
  std::printf("per show  %.2f us (record split, source and destination lists rebuilt)\n",
              mirn::bench::Median(times) / kShows * 1e6);
  std::printf("medians of %d rounds\n", rounds);
  return 0;
}
