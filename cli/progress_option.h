// The batch command's progress: a line on standard error, rewritten as the
// records are written, when standard error is a terminal; --progress shows
// it anyway (a log that wants it), --quiet never.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "core/commands/write_dest_file.h"

namespace mirn {

enum class ProgressMode { kAuto, kShown, kQuiet };

// Takes `arg` when it is --progress or --quiet; the last one given counts.
bool TakeProgressOption(const std::string& arg, ProgressMode* mode);

bool ShowsProgress(ProgressMode mode, bool err_is_terminal);

// Writes "\rmirn-convert: 12,345 / 100,000 records (12%)" at most ten times a
// second, and the last count with its line end when all records are written
// (or at Finish, for a write that ended early). Converting straight from the
// source file, the records are not counted beforehand: the line then reads
// "\rmirn-convert: 12,345 records (12%)", the share being of the source's
// bytes, until the last count, which reads as above.
class TerminalProgress {
 public:
  explicit TerminalProgress(std::ostream& err) : err_(err) {}

  WriteProgress Callback();
  SourceProgress SourceCallback();
  void Report(std::size_t done, std::size_t total);
  void ReportSource(std::size_t done, std::uint64_t bytes_done, std::uint64_t bytes_total);
  void Finish();

  static std::string LineText(std::size_t done, std::size_t total);
  static std::string SourceLineText(std::size_t done, std::uint64_t bytes_done,
                                    std::uint64_t bytes_total);

 private:
  // Whether to draw now: the first time, then at most ten times a second.
  bool DrawNow();

  std::ostream& err_;
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
  bool finished_ = false;
  std::size_t done_ = 0;
  std::size_t total_ = 0;
};

// The progress callbacks for `mode`: empty (no progress) or `progress`'s.
WriteProgress ProgressFor(ProgressMode mode, TerminalProgress& progress);
SourceProgress SourceProgressFor(ProgressMode mode, TerminalProgress& progress);

}  // namespace mirn
