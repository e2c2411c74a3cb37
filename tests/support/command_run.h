// Runs the batch command in-process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/messages.h"
#include "cli/reading_notes.h"
#include "tests/support/message_locale.h"

namespace mirn::testing {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

inline CommandRun RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunConvertCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// The line the command writes on standard error when record 1 of `source`
// looks like headings and --header was not given, in the locale's language.
inline std::string HeadingsHint(const std::string& source) {
  return "mirn-convert: " + source + ": " +
         Say(LanguageOfEnvironment(), Msg::kLooksLikeHeadings) + "\n";
}

}  // namespace mirn::testing
