/*
 * Hands the arguments after the program name to RunConvertCommand and exits with what FinishOutput
 * returns for its status.
 */
#include <iostream>

#include "cli/checked_output.h"
#include "cli/convert_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const int status = mirn::RunConvertCommand(std::vector<std::string>(argv + 1, argv + argc),
                                             std::cout, std::cerr);
  return mirn::FinishOutput(status, std::cout, std::cerr);
}
