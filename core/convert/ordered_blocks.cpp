#include "core/convert/ordered_blocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>


namespace mirn {
namespace {

constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

struct Slot {
  ConvertedBlock block;
  std::size_t index = kNoBlock;  // the block it holds, once filled; guarded by the mutex
};

}  // namespace

std::size_t FillBlocksInOrder(std::size_t count, FillingThreads filling,
                              const MakeFiller& make_filler, const DeliverBlock& deliver) {
  const std::size_t threads = filling.count;
  if (threads <= 1 || count <= 1) {
    const std::unique_ptr<BlockFiller> filler = make_filler();
    ConvertedBlock block;
    for (std::size_t b = 0; b < count; ++b) {
      filler->Fill(b, block);
      if (!deliver(block)) break;
    }
    return 1;
  }

  const std::size_t slot_count = threads * std::max<std::size_t>(1, filling.blocks_per_thread);
  std::vector<Slot> slots(slot_count);
  std::mutex mutex;
  // Waking a thread costs more than filling a few records, so each slot has
  // its own condition (its waiters wait for that slot alone) and the calling
  // thread is woken only when it sleeps.
  std::condition_variable block_ready;
  std::vector<std::condition_variable> slot_free(slot_count);
  std::atomic<std::size_t> next_block{0};
  std::size_t delivered = 0;   // blocks handed on; guarded by mutex
  bool stop = false;           // guarded by mutex
  bool caller_asleep = false;  // guarded by mutex
  std::exception_ptr failure;
  auto wake_everyone = [&] {
    block_ready.notify_all();
    for (std::condition_variable& c : slot_free) c.notify_all();
  };
  auto fail = [&](std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure) failure = error;
    stop = true;
    wake_everyone();
  };

  auto work = [&] {
    std::unique_ptr<BlockFiller> filler;
    try {
      filler = make_filler();
    } catch (...) {
      return fail(std::current_exception());
    }
    while (true) {
      const std::size_t b = next_block.fetch_add(1);
      if (b >= count) return;
      Slot& slot = slots[b % slot_count];
      {
        std::unique_lock<std::mutex> lock(mutex);
        slot_free[b % slot_count].wait(lock, [&] { return stop || b < delivered + slot_count; });
        if (stop) return;
      }
      try {
        filler->Fill(b, slot.block);
      } catch (...) {
        return fail(std::current_exception());
      }
      bool wake_caller = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.index = b;
        wake_caller = caller_asleep;
      }
      if (wake_caller) block_ready.notify_one();
    }
  };

  // A thread woken on a busy machine may wait long for a processor: the
  // fewer times the thread that hands on the blocks sleeps, the better.
  std::vector<std::thread> workers;
  std::unique_ptr<BlockFiller> helper;
  auto await_block = [&](std::size_t b) {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop && slots[b % slot_count].index != b) {
      std::size_t c = next_block.load();
      if (helper && c < count && c < delivered + slot_count &&
          next_block.compare_exchange_strong(c, c + 1)) {
        lock.unlock();
        Slot& slot = slots[c % slot_count];
        helper->Fill(c, slot.block);
        lock.lock();
        slot.index = c;
        continue;
      }
      caller_asleep = true;
      block_ready.wait(lock);
      caller_asleep = false;
    }
    return !stop;
  };

  // When the system gives fewer threads than asked, the ones it gave do the
  // work (the calling thread alone, if need be, since it fills whatever no
  // one has taken).
  const std::size_t worker_count = filling.caller_only_delivers ? threads : threads - 1;
  try {
    workers.reserve(worker_count);
    for (std::size_t t = 0; t < worker_count; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  const bool caller_fills = !filling.caller_only_delivers || workers.empty();
  auto halt = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake_everyone();
    for (std::thread& worker : workers) worker.join();
  };

  try {
    if (caller_fills) helper = make_filler();
    for (std::size_t b = 0; b < count; ++b) {
      Slot& slot = slots[b % slot_count];
      if (!await_block(b)) break;
      const bool go_on = deliver(slot.block);
      {
        std::lock_guard<std::mutex> lock(mutex);
        delivered = b + 1;
      }
      slot_free[b % slot_count].notify_all();
      if (!go_on) break;
    }
  } catch (...) {
    halt();
    throw;
  }
  halt();
  if (failure) std::rethrow_exception(failure);
  return workers.size() + (caller_fills ? 1 : 0);
}

}  // namespace mirn
