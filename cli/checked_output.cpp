#include "cli/checked_output.h"

#include <cerrno>
#include <cstring>

#include "cli/convert_command.h"

namespace mirn {

int FinishOutput(int status, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  const int out_errno = errno;
  const bool out_failed = out.fail();
  if (out_failed) {
    err << "mirn-convert: cannot write the standard output";
    if (out_errno != 0) err << ": " << std::strerror(out_errno);
    err << '\n';
  }
  err.flush();
  if ((out_failed || err.fail()) && status == kExitOk) return kExitFailed;
  return status;
}

}  // namespace mirn
