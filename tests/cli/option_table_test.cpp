/*
 * Holds the parser, the help text, the manual page and the bash completion to the rows of
 * CommandOptions(), so that an option missing from one of them fails a test. TableNames makes a
 * set of the rows' names and OptionsIn makes one from a text, and comparing two sets ignores order
 * and repeats. The program's own words come from RunCommand or HelpOptionsText, while the manual
 * page and the completion are read from paths given by macros.
 */
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/command_run.h"

namespace mirn {
namespace {

using testing::RunCommand;

std::set<std::string> TableNames(bool with_short_names, bool with_end_of_options) {
  std::set<std::string> names;
  for (const CommandOption& option : CommandOptions()) {
    if (option.name == "--" && !with_end_of_options) continue;
    names.emplace(option.name);
    if (with_short_names && !option.short_name.empty()) names.emplace(option.short_name);
  }
  return names;
}

// A file that cannot be opened gives an empty string; the callers' first search in it then fails
// the test.
std::string ReadText(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The options named in `text` ("--name", "-h"), in order of appearance.
std::set<std::string> OptionsIn(const std::string& text) {
  // Group 2 is the name. The separator after it is only looked at, not taken, so it can open the
  // next match: in "--tab --header" the one space ends the first name and starts the second.
  // Capitals do not match, so the ENC of "--encoding ENC" is left out.
  static const std::regex option(R"((^|[\s,(])(--[a-z-]*[a-z]|--(?=[\s)])|-[a-z])(?=[\s,")]|$))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[2]);
  }
  return names;
}

// The parser knows every row: none is an unknown option, and one that takes
// a value takes the word after it.
TEST(OptionTable, TheParserTakesEveryRow) {
  for (const CommandOption& option : CommandOptions()) {
    for (const std::string_view name : {option.name, option.short_name}) {
      if (name.empty()) continue;
      SCOPED_TRACE(std::string(name));
      std::vector<std::string> args = {std::string(name)};
      if (!option.value.empty()) {
        const std::string_view words = option.words;
        // An option with a word list gets the first word of it; the others get "1", valid or not,
        // since only the two messages below are looked for.
        args.push_back(option.completion == ValueCompletion::kWords
                           ? std::string(words.substr(0, words.find(' ')))
                           : "1");
      }
      const testing::CommandRun run = RunCommand(args);
      EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("needs a"), std::string::npos) << run.err;
    }
  }
  EXPECT_NE(RunCommand({"--no-such-option"}).err.find("unknown option: --no-such-option"),
            std::string::npos);
}

// --help, the manual page and the bash completion list exactly the options
// of the table.
TEST(OptionTable, HelpManualPageAndCompletionAgree) {
  const std::set<std::string> all = TableNames(true, true);

  const testing::CommandRun help = RunCommand({"--help"});
  const std::string options_part = help.out.substr(help.out.find("Options:\n"));
  std::string option_lines;
  std::istringstream lines(options_part);
  for (std::string line; std::getline(lines, line);) {
    // Only the part left of the two-space gap counts, so an option mentioned in another's
    // description is not taken for a row of its own.
    if (line.starts_with("  -")) option_lines += line.substr(0, line.find("  ", 2)) + '\n';
  }
  EXPECT_EQ(OptionsIn(option_lines), all);

  const std::string page = ReadText(MIRN_CONVERT_MAN_PAGE);
  const std::size_t section = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(section, std::string::npos);
  // If OPTIONS is the last section, find gives npos and substr cuts the oversized length at the
  // end of the page.
  const std::size_t end = page.find("\n.SH ", section + 1);
  std::string tags;
  std::istringstream roff(page.substr(section, end - section));
  bool tag_next = false;
  for (std::string line; std::getline(roff, line);) {
    // The line after .TP is the tag, where roff writes a hyphen as \-.
    if (tag_next) tags += std::regex_replace(line, std::regex(R"(\\-)"), "-") + '\n';
    tag_next = line == ".TP";
  }
  EXPECT_EQ(OptionsIn(tags), all);
  for (const CommandOption& option : CommandOptions()) {
    if (!option.value.empty()) {
      EXPECT_NE(tags.find(std::string(option.name) + " \" " + std::string(option.value) + "\""),
                std::string::npos)
          << option.name;
    }
  }

  const std::string completion = ReadText(MIRN_CONVERT_COMPLETION);
  std::smatch offered;
  ASSERT_TRUE(std::regex_search(completion, offered, std::regex("local options=\"([^\"]*)\"")));
  EXPECT_EQ(OptionsIn(offered[1].str()), TableNames(false, false));
  for (const CommandOption& option : CommandOptions()) {
    if (option.value.empty()) continue;
    const std::size_t arm = completion.find("    " + std::string(option.name) + ")\n");
    ASSERT_NE(arm, std::string::npos) << option.name << " has no case of its value";
    if (option.completion == ValueCompletion::kWords) {
      EXPECT_NE(completion.find(std::string(option.words), arm), std::string::npos);
    }
  }
}

TEST(OptionTable, HelpTextIsWrappedBesideTheOptions) {
  const std::string text = HelpOptionsText();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    // Bytes, with a UTF-8 character of three bytes counted as its column.
    std::size_t columns = 0;
    for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u);
    EXPECT_TRUE(line.starts_with("  -") || line.starts_with(std::string(20, ' '))) << line;
  }
  EXPECT_NE(text.find("  --encoding ENC    How SOURCE is written"), std::string::npos) << text;
  // "  --join-quoted-lines" is 21 characters, past the 20 columns left for names, so its
  // description starts on the next line; "  --encoding ENC" is 16 and shares its line.
  EXPECT_NE(text.find("  --join-quoted-lines\n                    Under Mirn's rules"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace mirn
