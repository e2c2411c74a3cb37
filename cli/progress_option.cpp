/*
 * Draws one line of progress on a stream, fed by callbacks handed to the code that writes the
 * records. ProgressFor and SourceProgressFor decide whether there is a callback at all; the
 * callbacks lead to Report or ReportSource, which remember the counts and draw when DrawNow
 * allows. Both end in Finish, which writes the closing line from the remembered counts, once. The
 * callbacks point back at the TerminalProgress, so it must outlive them.
 */
#include "cli/progress_option.h"

#include <unistd.h>

#include "cli/messages.h"
#include "core/text/number_forms.h"

namespace mirn {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{100};

std::string Grouped(std::size_t n) {
  return n == 0 ? std::string("0") : FormatGrouped(static_cast<double>(n));
}

}  // namespace

bool TakeProgressOption(const std::string& arg, ProgressMode* mode) {
  if (arg == "--progress") {
    *mode = ProgressMode::kShown;
  } else if (arg == "--quiet") {
    *mode = ProgressMode::kQuiet;
  } else {
    return false;
  }
  return true;
}

bool ShowsProgress(ProgressMode mode, bool err_is_terminal) {
  return mode == ProgressMode::kShown || (mode == ProgressMode::kAuto && err_is_terminal);
}

std::string TerminalProgress::LineText(std::size_t done, std::size_t total) {
  // A total of zero counts as complete, which also avoids dividing by zero. The division rounds
  // down: 12,345 of 100,000 gives 12.
  const std::size_t percent = total == 0 ? 100 : done * 100 / total;
  return "mirn-convert: " +
         Say(Msg::kProgressOfTotal, {Grouped(done), Grouped(total), std::to_string(percent)});
}

std::string TerminalProgress::SourceLineText(std::size_t done, std::uint64_t bytes_done,
                                             std::uint64_t bytes_total) {
  const std::uint64_t percent = bytes_total == 0 ? 100 : bytes_done * 100 / bytes_total;
  return "mirn-convert: " + Say(Msg::kProgressSoFar, {Grouped(done), std::to_string(percent)});
}

WriteProgress TerminalProgress::Callback() {
  return [this](std::size_t done, std::size_t total) {
    Report(done, total);
    return true;
  };
}

SourceProgress TerminalProgress::SourceCallback() {
  return [this](std::size_t done, std::uint64_t bytes_done, std::uint64_t bytes_total) {
    ReportSource(done, bytes_done, bytes_total);
    return true;
  };
}

bool TerminalProgress::DrawNow() {
  const auto now = std::chrono::steady_clock::now();
  // `last_` means nothing before the first draw, hence the test of `shown_`. A refused draw leaves
  // `last_` alone, so the 100 ms run from the last line drawn.
  if (shown_ && now - last_ < kRedrawEvery) return false;
  last_ = now;
  shown_ = true;
  return true;
}

void TerminalProgress::Report(std::size_t done, std::size_t total) {
  // Kept before anything is drawn: Finish prints from these, so a count DrawNow skipped can still
  // show in the closing line.
  done_ = done;
  total_ = total;
  // The last count ends the line, before any message of the writer.
  if (done >= total) return Finish();
  if (DrawNow()) err_ << '\r' << LineText(done, total) << std::flush;
}

void TerminalProgress::ReportSource(std::size_t done, std::uint64_t bytes_done,
                                    std::uint64_t bytes_total) {
  // At the end of the source every record is counted.
  if (bytes_done >= bytes_total) return Report(done, done);
  done_ = done;
  total_ = done;
  if (DrawNow()) err_ << '\r' << SourceLineText(done, bytes_done, bytes_total) << std::flush;
}

void TerminalProgress::Finish() {
  if (finished_) return;
  finished_ = true;
  err_ << '\r' << LineText(done_, total_) << '\n' << std::flush;
}

WriteProgress ProgressFor(ProgressMode mode, TerminalProgress& progress) {
  // Asks about the process's standard error, whatever stream `progress` writes to.
  if (!ShowsProgress(mode, ::isatty(STDERR_FILENO) == 1)) return {};
  return progress.Callback();
}

SourceProgress SourceProgressFor(ProgressMode mode, TerminalProgress& progress) {
  if (!ShowsProgress(mode, ::isatty(STDERR_FILENO) == 1)) return {};
  return progress.SourceCallback();
}

}  // namespace mirn
