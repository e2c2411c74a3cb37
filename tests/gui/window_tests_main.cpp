// The one program of the window tests: runs the test file named by the first
// argument; the rest of the arguments go to Qt Test.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/gui/window_test.h"

namespace mirn::testing {
namespace {

std::map<std::string, WindowTestRun>& Runs() {
  static std::map<std::string, WindowTestRun> runs;
  return runs;
}

}  // namespace

bool RegisterWindowTest(const char* source_file, WindowTestRun run) {
  const std::string name = std::filesystem::path(source_file).stem().string();
  if (!Runs().emplace(name, run).second) {
    std::fprintf(stderr, "two window test files are named %s\n", name.c_str());
    std::abort();
  }
  return true;
}

}  // namespace mirn::testing

int main(int argc, char** argv) {
  const auto& runs = mirn::testing::Runs();
  const auto run = argc > 1 ? runs.find(argv[1]) : runs.end();
  if (run == runs.end()) {
    std::fprintf(stderr, "usage: %s TEST_FILE [Qt Test options]\nthe test files:\n", argv[0]);
    for (const auto& [name, unused] : runs) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }
  // Qt Test sees the program's name and its own options, not the file's name.
  std::vector<char*> test_argv{argv[0]};
  test_argv.insert(test_argv.end(), argv + 2, argv + argc);
  test_argv.push_back(nullptr);
  return run->second(argc - 1, test_argv.data());
}
