#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/command_run.h"
#include "tests/support/japanese_text.h"
#include "tests/support/message_locale.h"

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

// The options a synopsis names, brackets and bars around them.
std::set<std::string> SynopsisOptions(const std::string& text) {
  static const std::regex option(R"((^|[\s\[|])(--[a-z-]*[a-z])(?=[\s\]|]|$))");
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

// The synopsis of --help and of the manual page names every option of the
// table, each with its value, the choices and what goes with an option in
// their brackets, within 79 columns.
TEST(OptionTable, TheSynopsisNamesEveryOption) {
  const std::set<std::string> options = TableNames(false, false);
  const std::string help = RunCommand({"--help"}).out;
  ASSERT_TRUE(help.starts_with("usage: mirn-convert ")) << help;
  const std::string synopsis = help.substr(0, help.find("\n\n"));
  EXPECT_EQ(synopsis, HelpSynopsisText().substr(0, HelpSynopsisText().size() - 1));
  EXPECT_EQ(SynopsisOptions(synopsis), options);
  std::istringstream lines(synopsis);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 79u);
    EXPECT_TRUE(line.starts_with("usage: mirn-convert ") || line.starts_with("       mirn-convert ") ||
                line.starts_with(std::string(20, ' ')));
  }
  const std::string flat = std::regex_replace(synopsis, std::regex(R"(\s+)"), " ");
  for (const CommandOption& option : CommandOptions()) {
    if (option.value.empty() || option.synopsis == SynopsisPlace::kNowhere) continue;
    EXPECT_NE(flat.find(std::string(option.name) + " " + std::string(option.value)), std::string::npos)
        << option.name;
  }
  for (const char* part : {"[--columns LIST [--join-sep TEXT] | --format NAME [--settings FILE]]",
                           "[--tab]", "[--sheet NAME|N]", "[--quiet] SOURCE DEST",
                           "mirn-convert --check [options] SOURCE",
                           "mirn-convert --list-formats [--settings FILE]",
                           "mirn-convert --list-sheets SOURCE", "mirn-convert --help | --version"}) {
    EXPECT_NE(flat.find(part), std::string::npos) << part << " in " << flat;
  }

  const std::string page = ReadText(MIRN_CONVERT_MAN_PAGE);
  const std::size_t section = page.find("\n.SH SYNOPSIS\n");
  ASSERT_NE(section, std::string::npos);
  std::string roff = page.substr(section, page.find("\n.SH ", section + 1) - section);
  EXPECT_EQ(roff.substr(1) + "\n", ManSynopsisSection());
  // As man shows it: the fonts and the escapes gone, each .SY its line.
  roff = std::regex_replace(roff, std::regex(R"(\\f[BIR])"), "");
  roff = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  roff = std::regex_replace(roff, std::regex(R"(\\ )"), " ");
  roff = std::regex_replace(roff, std::regex(R"(\n\.YS(\n|$))"), "\n");
  roff = std::regex_replace(roff, std::regex(R"(\.SY )"), "");
  roff = std::regex_replace(roff, std::regex(R"(\n\.SH SYNOPSIS\n)"), "");
  std::string shown;
  std::istringstream roff_lines(roff);
  for (std::string line; std::getline(roff_lines, line);) shown += line + ' ';
  EXPECT_EQ(SynopsisOptions(shown), options);
  std::string flat_help = flat;
  flat_help.erase(0, std::string("usage: ").size());
  EXPECT_EQ(std::regex_replace(shown, std::regex(R"(\s+)"), " "), flat_help + " ")
      << "the manual page and --help show another synopsis";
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

// The columns the wrapping of --help counts: the terminal's, not the bytes'
// nor the characters.
TEST(OptionTable, TerminalColumnsCountFullWidthCharactersTwice) {
  struct Case {
    const char* text;
    std::size_t columns;
  };
  const Case cases[] = {
      {"", 0},
      {"--tab", 5},
      {"東京", 4},            // three bytes each
      {"ｶﾀｶﾅ", 4},            // half-width katakana, three bytes each: one column
      {"｡ﾟ", 2},              // U+FF61 and U+FF9F, the first and the last of them
      {"（）", 4},            // the full-width forms beside them: EF BC 88, EF BC 89
      {"𠮷a", 3},             // four bytes
      {"使い方: mirn", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TerminalColumns(c.text), c.columns);
  }
}

// Under a Japanese locale --help is Japanese: the same synopsis and options,
// every option's help in Japanese, wrapped within 79 columns of a terminal
// and never before a closing mark.
TEST(OptionTable, AJapaneseLocaleGetsTheHelpInJapanese) {
  for (const CommandOption& option : CommandOptions()) {
    SCOPED_TRACE(std::string(option.name));
    EXPECT_TRUE(testing::HasJapanese(option.help_ja));
    EXPECT_FALSE(testing::HasJapanese(option.help.substr(0, 12)));  // the English stays English
  }
  std::string help;
  {
    const testing::ScopedLocale japanese(testing::kJapaneseLocale);
    help = RunCommand({"--help"}).out;
  }
  EXPECT_TRUE(RunCommand({"--help"}).out.starts_with("usage: mirn-convert "));
  ASSERT_TRUE(help.starts_with("使い方: mirn-convert ")) << help;
  const std::string synopsis = help.substr(0, help.find("\n\n"));
  EXPECT_EQ(SynopsisOptions(synopsis), TableNames(false, false));
  EXPECT_NE(synopsis.find("mirn-convert --check [オプション] SOURCE"), std::string::npos) << synopsis;
  const std::size_t options_at = help.find("オプション:\n");
  ASSERT_NE(options_at, std::string::npos);
  EXPECT_EQ(help.substr(options_at + std::string("オプション:\n").size()).find(HelpOptionsText(Language::kJapanese)),
            0u);
  std::string option_lines;
  std::istringstream lines(HelpOptionsText(Language::kJapanese));
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_LE(TerminalColumns(line), 79u);
    EXPECT_TRUE(line.starts_with("  -") || line.starts_with(std::string(20, ' ')));
    const std::string text = line.substr(std::min<std::size_t>(line.size(), 20));
    for (const char* closing : {"、", "。", "）", "」"}) EXPECT_FALSE(text.starts_with(closing));
    if (line.starts_with("  -")) option_lines += line.substr(0, line.find("  ", 2)) + '\n';
  }
  EXPECT_EQ(OptionsIn(option_lines), TableNames(true, true));
  std::istringstream all(help);
  for (std::string line; std::getline(all, line);) EXPECT_LE(TerminalColumns(line), 79u) << line;
}

// In either language a synopsis line that wraps goes on under the first
// option after the program's name, as "usage: " or "使い方: " leaves it,
// and every command starts under the first one's program name.
TEST(OptionTable, TheSynopsisLinesUpInEitherLanguage) {
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    const std::string synopsis = HelpSynopsisText(language);
    SCOPED_TRACE(synopsis);
    const std::size_t program = synopsis.find("mirn-convert ");
    ASSERT_NE(program, std::string::npos);
    const std::size_t program_column = TerminalColumns(synopsis.substr(0, program));
    const std::size_t options_column = program_column + std::string("mirn-convert ").size();
    std::istringstream lines(synopsis.substr(synopsis.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
      SCOPED_TRACE(line);
      const std::size_t text = line.find_first_not_of(' ');
      ASSERT_NE(text, std::string::npos);
      EXPECT_EQ(text, line.compare(text, 13, "mirn-convert ") == 0 ? program_column : options_column);
    }
  }
}

// The Japanese manual page has the same synopsis and every option, in
// Japanese.
TEST(OptionTable, TheJapaneseManualPageHasEveryOption) {
  const std::string page = ReadText(MIRN_CONVERT_MAN_PAGE_JA);
  const std::size_t synopsis = page.find("\n.SH 書式\n");
  ASSERT_NE(synopsis, std::string::npos);
  EXPECT_EQ(page.substr(synopsis + 1, page.find("\n.SH ", synopsis + 1) - synopsis),
            ManSynopsisSection(Language::kJapanese));
  const std::size_t section = page.find("\n.SH オプション\n");
  ASSERT_NE(section, std::string::npos);
  const std::string options = page.substr(section + 1, page.find("\n.SH ", section + 1) - section);
  EXPECT_EQ(options, ManOptionsSection(Language::kJapanese));
  std::string tags;
  std::istringstream roff(options);
  bool tag_next = false;
  for (std::string line; std::getline(roff, line);) {
    if (tag_next) tags += std::regex_replace(line, std::regex(R"(\\-)"), "-") + '\n';
    if (!tag_next && line != ".TP" && !line.starts_with(".SH")) {
      EXPECT_TRUE(testing::HasJapanese(line)) << line;  // one sentence a line, in Japanese
    }
    tag_next = line == ".TP";
  }
  EXPECT_EQ(OptionsIn(tags), TableNames(true, true));
}

}  // namespace
}  // namespace mirn
