// "-" as SOURCE or DEST: standard input or standard output, in a pipeline;
// and the names of a descriptor (/dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N), which are that descriptor itself: opened by
// name they would reach the file behind it from its start, and replace it.
//
// The reader reads a stream's name as the stream the file store hands out,
// from where it stands. The writer opens its files by name, so an output
// stream is handed to it as a pipe of ours that a thread empties into
// standard output: the bytes are those of a file path, the writer never
// truncates or renames what standard output is (a file opened for appending
// keeps what it held), and a failure of the stream itself is reported once,
// like a failed write of a file.
#pragma once

#include <string>
#include <future>
#include <thread>

#include "core/platform/desktop.h"

namespace mirn {

// The name that stands for the standard stream on the command line.
inline constexpr const char* kStandardStreamName = "-";
// What the messages call the standard streams.
inline constexpr const char* kStandardInputShown = "標準入力";
inline constexpr const char* kStandardOutputShown = "標準出力";

class StandardStreams {
 public:
  // `source` and `dest` as given on the command line.
  StandardStreams(const std::string& source, const std::string& dest);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // The names to read and write: the given ones, a descriptor's name for
  // the source "-" (the reader reads the stream), or a pipe's name for an
  // output stream.
  const std::string& SourceName() const { return source_name_; }
  const std::string& DestName() const { return dest_name_; }

  // `text` (a message) with the streams' names given as the user knows the
  // streams: 標準入力, 標準出力, or the name given.
  std::string Shown(std::string text) const;

  // After the destination was written: false (with the message shown) when
  // standard output did not take every byte.
  bool FinishDest(Desktop& desktop);

 private:
  struct Relay {
    int pipe_end = -1;          // ours: the write end of the output's pipe
    std::string pipe_name;      // the name the reader or writer opens
    std::string shown;          // the stream's name in messages
    std::thread copier;         // owns nothing of ours, so that it may outlive us
    std::future<int> outcome;   // the copier's result: 0 or the stream's errno
  };

  static std::string StartOutput(Relay& relay, int fd, bool open);
  static int Finish(Relay& relay);

  Relay input_;
  Relay output_;
  std::string source_name_;
  std::string dest_name_;
};

}  // namespace mirn
