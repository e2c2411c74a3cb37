// Runs the batch command in-process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"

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

}  // namespace mirn::testing
