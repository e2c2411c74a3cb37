// The batch command's argument handling against its rules. Random command
// lines (file names kept inside a scratch folder) always end with status 0, 1
// or 2, a wrong one with a message and the usage, and never change the
// settings file they name, nor its backup. A --columns list is taken exactly
// when every item is "-" or columns 1 to 99 joined by "+", each followed by
// steps ":trim", ":kana", ":narrow", ":postal", ":phone", ":postal7"; then every line of
// the result holds one value per item: the fields of its columns joined by
// the --join-sep text (a full-width space when not given; an empty field adds
// none), cleaned by its steps. A --join-sep text holding a line break or a
// NUL is refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/option_table.h"
#include "core/items/item_steps.h"
#include "core/text/cp932.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// Values the steps change: blanks, full-width digits ("１２３４５６７"),
// half-width kana ("ｶﾞ"), a phone number with a full-width dash.
const std::vector<std::vector<std::string>> kRecords = {
    {"a1", " b  1 ", "c1"},
    {"a2", "b2"},
    {},
    {"a4", "\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56", "", "\xB6\xDE",
     "03\x81\x5D" "1234\x81\x5D" "5678"}};
constexpr const char* kSettings =
    "[Mirn]\r\ntitles=0403" "00X\r\n"
    "00=item1       03item2       01\r\n";
constexpr const char* kBackup = "[Mirn]\r\ntitles=00\r\n";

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
  std::ofstream(Scratch() / "Mirn.ini.bak", std::ios::binary) << kBackup;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitAt(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(delimiter, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// One item of a --columns list: its columns in order (none for "-") and
// its steps.
struct ReferenceItem {
  std::vector<std::size_t> columns;
  mirn::StepSet steps = 0;
};

// The --columns rule, from its description: items separated by commas,
// each "-" or columns joined by "+" (a number 1 to 99, at most two digits),
// then steps each after a ":".
std::optional<std::vector<ReferenceItem>> ReferenceColumns(const std::string& list) {
  std::vector<ReferenceItem> items;
  for (const std::string& text : SplitAt(list, ',')) {
    ReferenceItem item;
    if (text == "-") {
      items.push_back(item);
      continue;
    }
    std::vector<std::string> parts = SplitAt(text, ':');
    for (const std::string& column : SplitAt(parts.front(), '+')) {
      if (column.empty() || column.size() > 2) return std::nullopt;
      for (const char c : column) {
        if (c < '0' || c > '9') return std::nullopt;
      }
      const std::size_t number = static_cast<std::size_t>(std::stoi(column));
      if (number == 0) return std::nullopt;
      item.columns.push_back(number);
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const char* const names[] = {"trim", "kana", "narrow", "postal", "phone", "postal7"};
      bool known = false;
      for (std::size_t k = 0; k < std::size(names); ++k) {
        if (parts[i] == names[k]) {
          item.steps |= static_cast<mirn::StepSet>(1u << k);
          known = true;
        }
      }
      if (!known) return std::nullopt;
    }
    items.push_back(item);
  }
  return items;
}

void CheckColumns(const std::string& list, const std::optional<std::string>& join_sep) {
  std::ostringstream out, err;
  std::vector<std::string> args = {"--columns", list};
  if (join_sep) args.insert(args.end(), {"--join-sep", *join_sep});
  args.insert(args.end(), {"in.csv", "out.mrs"});
  const int status = mirn::RunConvertCommand(args, out, err);
  const std::optional<std::string> separator =
      join_sep ? mirn::Cp932FromUtf8(*join_sep) : std::optional<std::string>("\x81\x40");
  if (!separator || separator->find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    FUZZ_CHECK(status == mirn::kExitUsage);
    FUZZ_CHECK(err.str().rfind("mirn-convert: --join-sep", 0) == 0);
    FUZZ_CHECK(!fs::exists(Scratch() / "out.mrs"));
    return;
  }
  const auto items = ReferenceColumns(list);
  if (!items) {
    FUZZ_CHECK(status == mirn::kExitUsage);
    FUZZ_CHECK(err.str().rfind("mirn-convert: --columns", 0) == 0);
    FUZZ_CHECK(!fs::exists(Scratch() / "out.mrs"));
    return;
  }
  // Columns past a record's end are reported (status 1, a warning) and written empty.
  std::string expected;
  bool lacks = false;
  for (const auto& record : kRecords) {
    for (std::size_t j = 0; j < items->size(); ++j) {
      std::string value;
      for (const std::size_t c : (*items)[j].columns) {
        if (c > record.size() + 1) lacks = true;
        const std::string part = c <= record.size() ? record[c - 1] : std::string();
        if (part.empty()) continue;
        if (!value.empty()) value += *separator;
        value += part;
      }
      // The steps themselves have a target of their own (item_steps_fuzz).
      value = mirn::ApplySteps(value, (*items)[j].steps);
      expected += (j ? ",\"" : "\"") + value + '"';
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
  // The settings file the command names, and its backup, never change;
  // another file of that name only as a destination.
  bool settings_named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    const mirn::CommandOption* option = mirn::FindCommandOption(args[i]);
    if (option == nullptr || option->value.empty() || i + 1 >= args.size()) continue;
    if (args[i] == "--settings" && args[i + 1] == "Mirn.ini") settings_named = true;
    ++i;  // the option's value
  }
  for (const char* name : {"Mirn.ini", "Mirn.ini.bak"}) {
    bool named = false;
    for (const std::string& arg : args) named = named || arg == name;
    if (settings_named || !named) {
      FUZZ_CHECK(Read(Scratch() / name) == (std::string(name) == "Mirn.ini" ? kSettings : kBackup));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t shape = input.Byte();
  ResetScratch();
  if (shape & 1) {
    std::optional<std::string> join_sep;
    if (shape & 2) join_sep = input.Until('\0');
    CheckColumns(input.Rest(), join_sep);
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
