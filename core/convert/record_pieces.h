// Records that one thread reads (the rows of a sheet, contact cards), handed
// in pieces, in order, to the threads that convert them, and converted as
// the blocks of a file are: only the pieces in flight are held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/convert/column_plan.h"
#include "core/convert/convert_records.h"

namespace mirn {

class RecordPieces {
 public:
  // The reader waits while `most_waiting` pieces wait to be taken.
  explicit RecordPieces(std::size_t most_waiting) : most_waiting_(most_waiting) {}

  // The reading thread: the next piece, whole records each ended by LF (no
  // CR or LF within). Waits for room; once stopped it takes nothing more.
  void Put(std::string_view records);
  // The reading thread: no piece comes after those put.
  void End();
  // A converting thread: piece `index` (from 0) into *records, waiting for
  // it; false when the pieces ended before it, or were stopped.
  bool Take(std::size_t index, std::string* records);
  // The conversion stopped: the reader's further pieces are dropped.
  void Stop();

  // The reading thread, before its first piece: the line the records come
  // after (a table's headings), when there is one.
  void PutHeading(std::string_view line);
  // A converting thread, before the pieces are taken: waits for the first
  // piece and gives its first record (without its LF) and the heading line
  // put before it (empty without one); false when the pieces ended, or were
  // stopped, before it.
  bool First(std::string* record, std::string* heading);

 private:
  const std::size_t most_waiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;  // pieces first_waiting_ on
  std::size_t first_waiting_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
  std::string heading_;
};

struct PiecesConvertReport {
  ConvertReport converted;
  // The first and the last record converted (empty without records).
  std::string first_record;
  std::string last_record;
};

// Converts the records of `pieces`, piece after piece on `threads`
// converting threads (0: every usable core, up to the few a write keeps
// busy), into `sink` in order from the calling thread, until the pieces end.
// `progress` (called on the calling thread with the records done) returning
// false stops (converted.stopped).
PiecesConvertReport ConvertRecordPieces(RecordPieces& pieces, char separator,
                                        const ColumnPlan& plan, ByteSink& sink,
                                        std::size_t threads,
                                        const std::function<bool(std::size_t)>& progress);

}  // namespace mirn
