// Browsing a large source: showing a record splits only that record and
// rebuilds the destination items, whatever the number of records. Prints the
// time per record shown; asserts nothing.
//
//   browse_bench [RECORDS]     (default: 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/assign/item_lists.h"
#include "core/convert/shared_data.h"

int main(int argc, char** argv) {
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
  const auto start = std::chrono::steady_clock::now();
  std::size_t n = 1;
  for (int i = 0; i < kShows; ++i) {
    n = (n * 7919 + 13) % static_cast<std::size_t>(records) + 1;  // jump about the file
    mirn::ShowRecord(data, n, fields);
    mirn::RefreshItemValues(items, fields);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("records   %ld\n", records);
  std::printf("per show  %.2f us (record split, source and destination lists rebuilt)\n",
              seconds / kShows * 1e6);
  return 0;
}
