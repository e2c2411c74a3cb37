/*
 * Flushes `out` before `err`, so that a failure of the first can still be told on the second, then
 * settles the exit status.
 */
#include "cli/checked_output.h"

#include <cerrno>

#include "cli/convert_command.h"
#include "cli/messages.h"
#include "cli/standard_streams.h"
#include "core/platform/file_error.h"

namespace mirn {

int FinishOutput(int status, std::ostream& out, std::ostream& err) {
  // Cleared so that an older error is not told as the flush's reason.
  errno = 0;
  out.flush();
  const int out_errno = errno;
  const bool out_failed = out.fail();
  if (out_failed) {
    err << "mirn-convert: " << Say(Msg::kStandardOutput) << ": "
        << (out_errno != 0 ? ReasonInMessageLanguage(FileErrorOf(out_errno))
                           : Say(Msg::kNotWritten))
        << '\n';
  }
  err.flush();
  if (out_failed) return kExitNotWritten;
  if (err.fail() && status == kExitOk) return kExitWarnings;
  return status;
}

}  // namespace mirn
