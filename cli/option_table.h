// The batch command's options, in one table: the parser knows no other
// option, and --help, the manual page's SYNOPSIS and OPTIONS sections and
// the bash completion are written from it (the manual page and the completion
// at build time, by mirn-convert-docs). A new option is one row here.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/messages.h"

namespace mirn {

// What the shell completes after an option that takes a value.
enum class ValueCompletion {
  kNothing,     // no value, or a free one nothing can be offered for
  kFileName,
  kWords,       // one of the row's `words`
  kFormatName,  // the names --list-formats prints
  kSheetName,   // the names --list-sheets prints of the workbook on the line
};

// Where an option stands in the synopsis. The synopsis walks the rows in
// order; a row that goes with the one before it follows that row.
enum class SynopsisPlace {
  kConversion,    // [--name VALUE] on the conversion's line
  kWithPrevious,  // in the brackets of the row before it: [--columns LIST [--join-sep TEXT]]
  kOrPrevious,    // in the same brackets as the row before it, as the other choice: [A | B]
  kCommand,       // a line of its own: mirn-convert --name OPERANDS
  kOrCommand,     // on the line of the command before it, as the other choice: --help | --version
  kNowhere,       // "--"
};

struct CommandOption {
  std::string_view name;        // "--columns"
  std::string_view short_name;  // "-h", or empty
  std::string_view value;       // the value's placeholder ("LIST"), empty for none
  ValueCompletion completion;
  std::string_view words;       // for kWords: the values, separated by spaces
  std::string_view help;        // one paragraph of plain sentences
  std::string_view help_ja;     // the same in Japanese
  SynopsisPlace synopsis = SynopsisPlace::kConversion;
  // For kCommand: what follows the option on its line, words of options
  // ("--settings"), placeholders ("SOURCE") and brackets: "[--settings FILE]".
  std::string_view operands = "";
};

std::span<const CommandOption> CommandOptions();

// The row of `arg` ("--tab", "-h"), or nullptr for an option of no row.
const CommandOption* FindCommandOption(std::string_view arg);

// The synopsis of --help: "usage: mirn-convert ..." ("使い方: " in
// Japanese) and a line for each command, within 79 columns.
std::string HelpSynopsisText(Language language = Language::kEnglish);

// The SYNOPSIS section of the manual page, in roff, from ".SH SYNOPSIS" on
// (".SH 書式" in Japanese).
std::string ManSynopsisSection(Language language = Language::kEnglish);

// The options part of --help: each option with its value, its help wrapped
// beside it within 79 columns (a full-width character taking two).
std::string HelpOptionsText(Language language = Language::kEnglish);

// The OPTIONS section of the manual page, in roff, from ".SH OPTIONS" on
// (".SH オプション" in Japanese).
std::string ManOptionsSection(Language language = Language::kEnglish);

// The columns a terminal gives UTF-8 `text`: two for a full-width
// character, one for ASCII and half-width katakana. --help wraps by it.
std::size_t TerminalColumns(std::string_view text);

// The whole bash completion script of mirn-convert.
std::string BashCompletionScript();

}  // namespace mirn
