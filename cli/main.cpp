#include <malloc.h>

#include <iostream>

#include "cli/checked_output.h"
#include "cli/convert_command.h"

int main(int argc, char** argv) {
  // A workbook's rows are parsed in runs on threads that come and go; each
  // new thread would take an allocation arena of its own, and their freed
  // pages stay with them (measured: 120 MiB at a 1 M-row .xlsx against 85
  // MiB with four arenas, at the same speed).
  mallopt(M_ARENA_MAX, 4);
  std::ios::sync_with_stdio(false);
  const int status = mirn::RunConvertCommand(std::vector<std::string>(argv + 1, argv + argc),
                                             std::cout, std::cerr);
  return mirn::FinishOutput(status, std::cout, std::cerr);
}
