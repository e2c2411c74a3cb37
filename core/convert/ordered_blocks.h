// Filling blocks on every usable core and handing them on strictly in order,
// with only a few blocks in memory at a time: workers take blocks in order
// and fill each into a slot of a ring; the calling thread hands the slots on
// in order, and (unless told to only deliver) fills a block itself whenever
// the one it waits for is not ready, so that it sleeps only when every block
// in reach is taken.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/convert/record_converter.h"

namespace mirn {

// One thread's way of filling blocks (its converter, its read buffer).
class BlockFiller {
 public:
  virtual ~BlockFiller() = default;
  // Fills block `index` (0-based) into `block`. May throw; the first
  // exception stops everything and is thrown again by FillBlocksInOrder.
  virtual void Fill(std::size_t index, ConvertedBlock& block) = 0;
};

using MakeFiller = std::function<std::unique_ptr<BlockFiller>()>;

// Called on the calling thread with each block in order; false stops (no
// further block is handed on).
using DeliverBlock = std::function<bool(const ConvertedBlock&)>;

// Who fills the blocks.
struct FillingThreads {
  // Threads that fill, the calling thread among them unless it only
  // delivers; 1 fills them all on the calling thread.
  std::size_t count = 1;
  // The calling thread only hands the blocks on (when handing on is what
  // everything waits for, as a write to a file is), unless the system gives
  // no other thread.
  bool caller_only_delivers = false;
  // Blocks in memory at a time, per filling thread: the more, the less a
  // thread that is held up (a machine's other work, a slow read) holds up
  // the others.
  std::size_t blocks_per_thread = 8;
};

// Fills blocks 0 .. count - 1 and delivers them in order. Returns the
// threads that filled.
std::size_t FillBlocksInOrder(std::size_t count, FillingThreads threads,
                              const MakeFiller& make_filler, const DeliverBlock& deliver);

}  // namespace mirn
