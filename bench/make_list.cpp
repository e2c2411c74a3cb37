// Writes the benches' generated address list (bench/address_list.h) to a
// file, for benches run on a file of their own (bench/run-limits).
//
//   make_list [--tab] [--mb N] PATH   (default 200 MB, comma-separated)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/address_list.h"

int main(int argc, char** argv) {
  bool tab = false;
  double megabytes = 200;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tab") tab = true;
    else if (arg == "--mb" && i + 1 < argc) megabytes = std::atof(argv[++i]);
    else path = arg;
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: make_list [--tab] [--mb N] PATH\n");
    return 2;
  }
  if (!mirn::bench::WriteAddressList(path, megabytes, tab)) {
    std::fprintf(stderr, "make_list: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
