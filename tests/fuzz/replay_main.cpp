// Without libFuzzer: runs the fuzz target named first once over every file of
// the folders (or files) named after it, so that the ordinary build compiles
// each target and the test run checks its seeds. A broken rule aborts, as
// under the fuzzer.
//   mirn_fuzz_replay split_line_fuzz tests/fuzz/corpus/split_line_fuzz
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/replay_targets.h"

namespace {

using TestOneInput = int (*)(const std::uint8_t* data, std::size_t size);

int Replay(TestOneInput test_one_input, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test_one_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

TestOneInput FindTarget(const char* name) {
  for (const auto& target : mirn::fuzz::ReplayTargets()) {
    if (std::strcmp(target.name, name) == 0) return target.test_one_input;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const TestOneInput test_one_input = argc > 1 ? FindTarget(argv[1]) : nullptr;
  if (test_one_input == nullptr) {
    std::fprintf(stderr, "usage: %s TARGET SEED_FOLDER_OR_FILE...\nthe targets:\n", argv[0]);
    for (const auto& target : mirn::fuzz::ReplayTargets()) std::fprintf(stderr, "  %s\n", target.name);
    return 2;
  }
  // A target that reads standard input finds it empty, never a terminal.
  if (std::freopen("/dev/null", "r", stdin) == nullptr) return 1;
  int inputs = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) inputs += Replay(test_one_input, entry.path());
      }
    } else {
      inputs += Replay(test_one_input, path);
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  return inputs > 0 ? 0 : 1;
}
