/*
 * Counts processors from the affinity mask, else from the hardware, and shares numbered parts
 * between new threads and the caller.
 */
#include "core/platform/usable_cores.h"

#include <sched.h>

#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace mirn {

std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  // This is 0 when the count is unknown, hence the floor of 1.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) {
  // Parts the system gives no thread for run on the calling thread.
  std::vector<std::thread> threads;
  // Moves on only after a thread starts: if part 2 of 4 gets none, the caller runs 0, then 2 and
  // 3.
  std::size_t started = 1;
  try {
    threads.reserve(parts > 0 ? parts - 1 : 0);
    for (; started < parts; ++started) threads.emplace_back(work, started);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  if (parts > 0) work(0);
  for (std::size_t i = started; i < parts; ++i) work(i);
  for (std::thread& t : threads) t.join();
}

}  // namespace mirn
