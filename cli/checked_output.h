// The batch command's own output (listings on standard output, messages on
// standard error) is part of its result: a write that failed (a full disk, a
// closed pipe) must show in the exit status, never end as a silent success.
#pragma once

#include <ostream>

namespace mirn {

// Flushes both streams. A standard output that failed at any time during the
// run did not take what it was given: the status becomes kExitNotWritten,
// and the failure is reported on standard error, as far as that still works.
// A standard error that failed turns a clean status into kExitWarnings (a
// warning may be lost); any other status is kept.
int FinishOutput(int status, std::ostream& out, std::ostream& err);

}  // namespace mirn
