// The batch command's options, in one table: the parser knows no other
// option, and --help, the manual page's OPTIONS section and the bash
// completion are written from it (the last two at build time, by
// mirn-convert-docs). A new option is one row here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mirn {

// What the shell completes after an option that takes a value.
enum class ValueCompletion {
  kNothing,     // no value, or a free one nothing can be offered for
  kFileName,
  kWords,       // one of the row's `words`
  kFormatName,  // the names --list-formats prints
  kSheetName,   // the names --list-sheets prints of the workbook on the line
};

struct CommandOption {
  std::string_view name;        // "--columns"
  std::string_view short_name;  // "-h", or empty
  std::string_view value;       // the value's placeholder ("LIST"), empty for none
  ValueCompletion completion;
  std::string_view words;       // for kWords: the values, separated by spaces
  std::string_view help;        // one paragraph of plain sentences
};

std::span<const CommandOption> CommandOptions();

// The row of `arg` ("--tab", "-h"), or nullptr for an option of no row.
const CommandOption* FindCommandOption(std::string_view arg);

// The options part of --help: each option with its value, its help wrapped
// beside it within 79 columns.
std::string HelpOptionsText();

// The OPTIONS section of the manual page, in roff, from ".SH OPTIONS" on.
std::string ManOptionsSection();

// The whole bash completion script of mirn-convert.
std::string BashCompletionScript();

}  // namespace mirn
