// How many threads the long operations may run at once: the processors this
// process may use (its affinity, so that `taskset -c 0,1` means two).
#pragma once

#include <cstddef>
#include <functional>

namespace mirn {

std::size_t UsableCores();

// Runs work(0) .. work(parts - 1) at once, one thread each (part 0 on the
// calling thread, and any part the system gives no thread for), and returns
// when all are done. `work` must not throw.
void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work);

}  // namespace mirn
