#include "core/convert_records.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/item_texts.h"
#include "core/split_line.h"
#include "core/usable_cores.h"

namespace mirn {
namespace {

// About this many source bytes make one block: large enough that handing a
// block on costs nothing against converting it, small enough that a few
// blocks per thread stay in the cache and in little memory.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// Below this a source is converted on the calling thread alone.
constexpr std::size_t kParallelBytes = std::size_t{2} << 20;
// Blocks in memory at a time, per converting thread.
constexpr std::size_t kBlocksPerThread = 8;

constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

// What one block found, merged block after block into the whole report.
struct BlockReport {
  std::size_t missing_values = 0;
  std::size_t short_records = 0;
  MissingColumn first_missing;
  MissingColumn last_missing;
};

// Each block on a cache line of its own: the threads fill neighbouring slots.
struct alignas(64) Block {
  std::string bytes;  // the block's lines in bytes[0, used); grown, never shrunk
  std::size_t used = 0;
  BlockReport report;
  std::size_t index = kNoBlock;  // the block whose lines this holds
};

class BlockConverter {
 public:
  BlockConverter(const SourceLines& lines, char separator, const ColumnPlan& plan)
      : lines_(lines), separator_(separator), plan_(plan) {}

  // Converts records first..last (1-based, inclusive) into `block`.
  void Convert(std::size_t first, std::size_t last, Block& block) {
    // Locals while converting, written back once: the block's own fields
    // share a cache line that other threads read.
    std::string bytes = std::move(block.bytes);
    std::size_t used = 0;
    BlockReport report;
    for (std::size_t r = first; r <= last; ++r) AppendRecord(r, bytes, used, report);
    block.bytes = std::move(bytes);
    block.used = used;
    block.report = report;
  }

 private:
  void AppendRecord(std::size_t r, std::string& bytes, std::size_t& used, BlockReport& report) {
    const std::string_view line = lines_[r];
    fields_.Split(line, separator_, plan_.highest);
    const std::size_t n = fields_.count();  // exact whenever a column lies past it
    const std::vector<std::size_t>& columns = plan_.columns;
    const std::size_t k = columns.size();

    std::size_t need = 2 + 3 * k;
    for (std::size_t c : columns) need += fields_[c].size();
    if (bytes.size() < used + need) bytes.resize(std::max(bytes.size() * 2, used + need));
    char* out = bytes.data() + used;
    bool short_record = false;
    for (std::size_t j = 0; j < k; ++j) {
      if (j > 0) *out++ = ',';
      *out++ = '"';
      const std::size_t c = columns[j];
      if (c > n + 1) {
        // The column lies beyond the column just past the last field: the
        // value is empty, and the record is reported.
        ++report.missing_values;
        if (report.first_missing.record == 0) report.first_missing = {r, c};
        report.last_missing = {r, c};
        short_record = true;
      } else if (c != kPastListedColumn) {
        const std::string_view value = fields_[c];
        // An empty view may hold no pointer, which memcpy must never be given.
        if (!value.empty()) std::memcpy(out, value.data(), value.size());
        out += value.size();
      }
      *out++ = '"';
    }
    *out++ = '\r';
    *out++ = '\n';
    if (short_record) ++report.short_records;
    used = static_cast<std::size_t>(out - bytes.data());
  }

  const SourceLines& lines_;
  const char separator_;
  const ColumnPlan& plan_;
  FieldViews fields_;
};

void Merge(const BlockReport& block, ConvertReport& report) {
  report.missing_values += block.missing_values;
  report.short_records += block.short_records;
  if (report.first_missing.record == 0) report.first_missing = block.first_missing;
  if (block.last_missing.record != 0) report.last_missing = block.last_missing;
}

// The blocks of a source: `per_block` records each, the last one shorter.
struct BlockLayout {
  std::size_t records = 0;
  std::size_t per_block = 1;
  std::size_t count() const { return (records + per_block - 1) / per_block; }
  std::size_t first(std::size_t b) const { return b * per_block + 1; }
  std::size_t last(std::size_t b) const { return std::min(records, (b + 1) * per_block); }
};

BlockLayout LayoutOf(const SourceLines& lines) {
  BlockLayout layout;
  layout.records = lines.count();
  const std::size_t bytes = std::max<std::size_t>(1, lines.byte_count());
  layout.per_block = std::max<std::size_t>(1, kBlockBytes * layout.records / bytes);
  return layout;
}

// Hands a converted block to the sink and the report; false to stop.
bool Deliver(const Block& block, std::size_t records, ByteSink& sink,
             const ConvertOptions& options, ConvertReport& report) {
  sink.Append(std::string_view(block.bytes.data(), block.used));
  Merge(block.report, report);
  report.records_done += records;
  if (options.progress && !options.progress(report.records_done)) {
    report.stopped = true;
    return false;
  }
  return true;
}

ConvertReport ConvertOnOneThread(const SourceLines& lines, char separator,
                                 const ColumnPlan& plan, const BlockLayout& layout,
                                 ByteSink& sink, const ConvertOptions& options) {
  ConvertReport report;
  BlockConverter converter(lines, separator, plan);
  Block block;
  for (std::size_t b = 0; b < layout.count(); ++b) {
    converter.Convert(layout.first(b), layout.last(b), block);
    if (!Deliver(block, layout.last(b) - layout.first(b) + 1, sink, options, report)) break;
  }
  return report;
}

// Workers take blocks in order and convert each into a slot of a ring; the
// calling thread hands the slots to the sink in order. A worker waits before
// taking a slot still held by an earlier block, so at most `slots` blocks
// are in memory.
ConvertReport ConvertOnThreads(const SourceLines& lines, char separator, const ColumnPlan& plan,
                               const BlockLayout& layout, std::size_t threads, ByteSink& sink,
                               const ConvertOptions& options) {
  const std::size_t block_count = layout.count();
  const std::size_t slot_count = threads * kBlocksPerThread;
  std::vector<Block> slots(slot_count);
  std::mutex mutex;
  // Waking a thread costs more than converting a few records, so each
  // slot has its own condition (its waiters wait for that slot alone) and
  // the calling thread is woken only when it sleeps.
  std::condition_variable block_ready;
  std::vector<std::condition_variable> slot_free(slot_count);
  std::atomic<std::size_t> next_block{0};
  std::size_t delivered = 0;    // blocks handed on; guarded by mutex
  bool stop = false;            // guarded by mutex
  bool caller_asleep = false;   // guarded by mutex
  std::exception_ptr failure;
  auto wake_everyone = [&] {
    block_ready.notify_all();
    for (std::condition_variable& c : slot_free) c.notify_all();
  };

  auto work = [&] {
    BlockConverter converter(lines, separator, plan);
    while (true) {
      const std::size_t b = next_block.fetch_add(1);
      if (b >= block_count) return;
      Block& slot = slots[b % slot_count];
      {
        std::unique_lock<std::mutex> lock(mutex);
        slot_free[b % slot_count].wait(lock, [&] { return stop || b < delivered + slot_count; });
        if (stop) return;
      }
      try {
        converter.Convert(layout.first(b), layout.last(b), slot);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        wake_everyone();
        return;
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

  // The calling thread waits for block b to be converted; meanwhile it
  // converts the next block not yet taken itself, when that block's slot is
  // free, so that it sleeps only when every block in reach is taken. (A
  // thread woken on a busy machine may wait long for a processor: the fewer
  // times the thread that hands on the blocks sleeps, the better.)
  BlockConverter helper(lines, separator, plan);
  auto AwaitBlock = [&](std::size_t b) {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop && slots[b % slot_count].index != b) {
      std::size_t c = next_block.load();
      if (c < block_count && c < delivered + slot_count &&
          next_block.compare_exchange_strong(c, c + 1)) {
        lock.unlock();
        Block& slot = slots[c % slot_count];
        helper.Convert(layout.first(c), layout.last(c), slot);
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

  // The calling thread is the last one. When the system gives fewer threads
  // than asked, the ones it gave do the work (the calling thread alone, if
  // need be, since it converts whatever no one has taken).
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  ConvertReport report;
  report.threads = workers.size() + 1;
  auto halt = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake_everyone();
    for (std::thread& worker : workers) worker.join();
  };

  try {
    for (std::size_t b = 0; b < block_count; ++b) {
      Block& slot = slots[b % slot_count];
      if (!AwaitBlock(b)) break;
      const bool go_on =
          Deliver(slot, layout.last(b) - layout.first(b) + 1, sink, options, report);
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
  return report;
}

}  // namespace

ConvertReport ConvertRecords(const SourceLines& lines, char separator, const ColumnPlan& plan,
                             ByteSink& sink, const ConvertOptions& options) {
  const BlockLayout layout = LayoutOf(lines);
  std::size_t threads = options.threads > 0 ? options.threads : UsableCores();
  if (lines.byte_count() < kParallelBytes) threads = 1;
  threads = std::min(threads, layout.count());
  if (threads <= 1) return ConvertOnOneThread(lines, separator, plan, layout, sink, options);
  return ConvertOnThreads(lines, separator, plan, layout, threads, sink, options);
}

}  // namespace mirn
