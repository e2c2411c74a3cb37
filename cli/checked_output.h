// The batch command's own output (listings on standard output, messages on
// standard error) is part of its result: a write that failed (a full disk, a
// closed pipe) must show in the exit status, never end as a silent success.
#pragma once

#include <ostream>

namespace mirn {

// Flushes both streams. When either of them failed, at any time during the
// run, a successful `status` becomes kExitFailed (and a failed standard output
// is reported on standard error, as far as that still works); a status that
// already tells of a failure is kept.
int FinishOutput(int status, std::ostream& out, std::ostream& err);

}  // namespace mirn
