// The batch command's argument handling against its rules. Random command
// lines (file names kept inside a scratch folder) always end with status 0, 1
// or 2, a wrong one with a message and the usage; a --columns list is taken
// exactly when every item is "-" or a column 1 to 99, and then every line of
// the result holds one value per item, the field of that column.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::vector<std::string>> kRecords = {
    {"a1", "b1", "c1"}, {"a2", "b2"}, {}, {"a4", "b4", "c4", "d4"}};
constexpr const char* kSettings =
    "[Mirn]\r\ntitles=0403" "00X\r\n"
    "00=item1       03item2       01\r\n";

std::string SourceBytes() {
  std::string bytes;
  for (const auto& record : kRecords) {
    for (std::size_t k = 0; k < record.size(); ++k) bytes += (k ? "," : "") + record[k];
    bytes += "\r\n";
  }
  return bytes;
}

// The scratch folder, made the current directory for the whole run; every
// run starts from the same two files in it.
const fs::path& Scratch() {
  static const fs::path dir = [] {
    std::string templ = mirn::fuzz::ScratchRoot() + "/mirn-fuzz-args-XXXXXX";
    FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
    FUZZ_CHECK(::chdir(templ.c_str()) == 0);
    static std::string removed_at_exit = templ;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(removed_at_exit, ignored);
    });
    return fs::path(templ);
  }();
  return dir;
}

void ResetScratch() {
  for (const fs::directory_entry& entry : fs::directory_iterator(Scratch())) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
  std::ofstream(Scratch() / "in.csv", std::ios::binary) << SourceBytes();
  std::ofstream(Scratch() / "Mirn.ini", std::ios::binary) << kSettings;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The --columns rule, from its description: "-" or a number 1 to 99, at most
// two digits, items separated by commas.
std::optional<std::vector<std::size_t>> ReferenceColumns(const std::string& list) {
  std::vector<std::size_t> columns;  // 0 for "-"
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start);
    if (item == "-") {
      columns.push_back(0);
    } else {
      if (item.empty() || item.size() > 2) return std::nullopt;
      for (char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
      }
      const std::size_t column = static_cast<std::size_t>(std::stoi(item));
      if (column == 0) return std::nullopt;
      columns.push_back(column);
    }
    if (comma == std::string::npos) return columns;
    start = comma + 1;
  }
}

void CheckColumns(const std::string& list) {
  std::ostringstream out, err;
  const int status =
      mirn::RunConvertCommand({"--columns", list, "in.csv", "out.mrs"}, out, err);
  const auto columns = ReferenceColumns(list);
  if (!columns) {
    FUZZ_CHECK(status == mirn::kExitUsage);
    FUZZ_CHECK(err.str().rfind("mirn-convert: --columns", 0) == 0);
    FUZZ_CHECK(!fs::exists(Scratch() / "out.mrs"));
    return;
  }
  // Columns past a record's end are reported (status 1, a warning) and written empty.
  std::string expected;
  bool lacks = false;
  for (const auto& record : kRecords) {
    for (std::size_t j = 0; j < columns->size(); ++j) {
      const std::size_t c = (*columns)[j];
      expected += j ? ",\"" : "\"";
      if (c >= 1 && c <= record.size()) expected += record[c - 1];
      if (c > record.size() + 1) lacks = true;
      expected += '"';
    }
    expected += "\r\n";
  }
  FUZZ_CHECK(status == (lacks ? mirn::kExitWarnings : mirn::kExitOk));
  FUZZ_CHECK(Read(Scratch() / "out.mrs") == expected);
  FUZZ_CHECK(out.str().empty());
}

void CheckCommandLine(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = mirn::RunConvertCommand(args, out, err);
  FUZZ_CHECK(status == mirn::kExitOk || status == mirn::kExitWarnings ||
             status == mirn::kExitUsage);
  if (status == mirn::kExitUsage) {
    FUZZ_CHECK(err.str().rfind("mirn-convert: ", 0) == 0);
    FUZZ_CHECK(out.str().empty());
  }
  if (status == mirn::kExitWarnings) FUZZ_CHECK(!err.str().empty());
  // The source is replaced only when it may also be the destination: named
  // twice (the files are the arguments left over by the options), or last,
  // where the destination stands (after "-" for standard input, say).
  std::size_t source_named = 0;
  for (const std::string& arg : args) source_named += arg == "in.csv" ? 1 : 0;
  const bool may_be_dest = source_named >= 2 || (!args.empty() && args.back() == "in.csv");
  if (!may_be_dest) FUZZ_CHECK(Read(Scratch() / "in.csv") == SourceBytes());
  FUZZ_CHECK(Read(Scratch() / "Mirn.ini") == kSettings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t shape = input.Byte();
  ResetScratch();
  if (shape & 1) {
    CheckColumns(input.Rest());
    return 0;
  }
  std::vector<std::string> args;
  while (!input.empty() && args.size() < 8) {
    std::string arg = input.Until('\0');
    // Names stay in the scratch folder: nothing outside it is ever written.
    if (arg.find('/') != std::string::npos) return 0;
    args.push_back(arg);
  }
  CheckCommandLine(args);
  return 0;
}
