/*
 * Couples one reading thread to several converting ones through a bounded queue under one mutex
 * and one condition variable. Each filler takes the piece numbered like its block and converts it
 * record by record; the calling thread appends the finished blocks to the sink and merges their
 * counts. How many pieces will come is not known beforehand, so the first block that finds no
 * piece ends the delivery. Any other way out calls Stop, so that the reader does not wait for room
 * that never comes.
 */
#include "core/convert/record_pieces.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "core/convert/ordered_blocks.h"
#include "core/platform/usable_cores.h"

namespace mirn {

// Pieces taken ahead of the front still count as waiting until the front is taken, so one slow
// taker can hold up the reader. most_waiting_ must be at least 1, or this waits until Stop.
void RecordPieces::Put(std::string_view records) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || waiting_.size() < most_waiting_; });
  if (stopped_) return;
  waiting_.emplace_back(records);
  // Everyone waits on the same condition, and takers for different indexes: waking just one could
  // wake a thread whose piece is not there yet.
  changed_.notify_all();
}

// Pieces already put can still be taken; only a Take beyond the last of them returns false.
void RecordPieces::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void RecordPieces::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  waiting_.clear();
  changed_.notify_all();
}

void RecordPieces::PutHeading(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  heading_.assign(line);
}

bool RecordPieces::First(std::string* record, std::string* heading) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || ended_ || !waiting_.empty(); });
  // Once piece 0 is gone, the front is a later piece and its first record not the first of all.
  // The record is copied, so Take(0) still gets the whole piece.
  if (stopped_ || first_waiting_ > 0 || waiting_.empty()) return false;
  const std::string& piece = waiting_.front();
  record->assign(piece, 0, piece.find('\n'));
  *heading = heading_;
  return true;
}

// Each index may be taken once only: below first_waiting_ the subtraction would wrap.
bool RecordPieces::Take(std::size_t index, std::string* records) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return stopped_ || ended_ || index < first_waiting_ + waiting_.size();
  });
  if (stopped_ || index >= first_waiting_ + waiting_.size()) return false;
  // The pieces are taken in about their order; one taken before those in
  // front of it stays (empty) until they are taken.
  records->swap(waiting_[index - first_waiting_]);
  // The swap left the caller's former string here; an empty slot is what marks a piece as taken.
  waiting_[index - first_waiting_].clear();
  waiting_[index - first_waiting_].shrink_to_fit();
  if (index == first_waiting_) {
    // The front's pieces are all taken when they are empty: a piece put
    // holds one record at least, and so one LF.
    while (!waiting_.empty() && waiting_.front().empty()) {
      // If 1 is taken before 0, taking 0 drops both and first_waiting_ goes from 0 to 2.
      waiting_.pop_front();
      ++first_waiting_;
    }
    // Only a front that moved makes room, so only then is the reader woken.
    changed_.notify_all();
  }
  return true;
}

namespace {

// The few threads that keep the one thread that writes busy, as for a file.
constexpr std::size_t kMostThreads = 6;
constexpr std::size_t kBlocksPerThread = 4;

// A block holds one piece; source_end tells a piece (its number from 1)
// from the end of the pieces (0).
class PieceFiller : public BlockFiller {
 public:
  PieceFiller(RecordPieces& pieces, char separator, const ColumnPlan& plan)
      : pieces_(pieces), converter_(separator, plan, SourceRules::kMirn) {}

  void Fill(std::size_t index, ConvertedBlock& block) override {
    converter_.Start(block);
    // Blocks are used again: a source_end left from an earlier piece would make the end look like
    // one more piece.
    block.source_end = 0;
    block.first_record.clear();
    block.last_record.clear();
    if (pieces_.Take(index, &records_)) {
      block.source_end = index + 1;
      const char* p = records_.data();
      const char* const end = p + records_.size();
      std::string_view line;
      while (p < end) {
        const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* q = found != nullptr ? static_cast<const char*>(found) : end;
        line = std::string_view(p, static_cast<std::size_t>(q - p));
        if (p == records_.data()) block.first_record.assign(line);
        converter_.Add(line);
        p = q + 1;
      }
      block.last_record.assign(line);
    }
    // Needed without a piece too, as it gives back the buffer that Start moved out of the block.
    converter_.Finish(block);
  }

 private:
  RecordPieces& pieces_;
  RecordConverter converter_;
  std::string records_;
};

}  // namespace

PiecesConvertReport ConvertRecordPieces(RecordPieces& pieces, char separator,
                                        const ColumnPlan& plan, ByteSink& sink,
                                        std::size_t threads,
                                        const std::function<bool(std::size_t)>& progress) {
  PiecesConvertReport report;
  ConvertReport& converted = report.converted;
  // With 16 usable cores this gives 6 threads, with 4 it gives 4; a count the caller names is not
  // capped.
  if (threads == 0) threads = std::min(UsableCores(), kMostThreads);
  bool ended = false;
  try {
  converted.threads = FillBlocksInOrder(
      std::numeric_limits<std::size_t>::max(), {threads, true, kBlocksPerThread},
      [&] { return std::make_unique<PieceFiller>(pieces, separator, plan); },
      [&](const ConvertedBlock& block) {
        if (block.source_end == 0) {
          ended = true;
          return false;
        }
        sink.Append(std::string_view(block.bytes.data(), block.used));
        // Tested before MergeBlock adds this block's records, while 0 still means that none came
        // before.
        if (block.records > 0 && converted.records_done == 0) {
          report.first_record = block.first_record;
        }
        MergeBlock(block, converted);
        if (block.records > 0) report.last_record = block.last_record;
        if (progress && !progress(converted.records_done)) {
          converted.stopped = true;
          return false;
        }
        return true;
      });
  } catch (...) {
    // Wakes a reader waiting in Put, since no thread takes pieces any more.
    pieces.Stop();
    throw;
  }
  // The reader is told, whatever stopped the conversion.
  if (!ended) pieces.Stop();
  return report;
}

}  // namespace mirn
