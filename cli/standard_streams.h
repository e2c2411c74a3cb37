// "-" as SOURCE or DEST: standard input or standard output, in a pipeline;
// and the names of a descriptor (/dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N), which are that descriptor itself: opened by
// name they would reach the file behind it from its start, and replace it.
//
// Both are streams the file store hands out: the reader reads a stream's
// name from where the stream stands, and the writer writes it where it
// stands (core/platform/destination.h), never truncating or renaming what
// standard output is (a file opened for appending keeps what it held). A
// failure of the stream itself is reported once, after the notes on the
// records, like a failed write of a file.
#pragma once

#include <string>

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

  // The names to read and write: the given ones, or a descriptor's name for
  // "-" (/dev/stdin, /dev/stdout).
  const std::string& SourceName() const { return source_.name; }
  const std::string& DestName() const { return dest_.name; }

  // `text` (a message) with the streams' names given as the user knows the
  // streams: 標準入力, 標準出力, or the name given.
  std::string Shown(std::string text) const;

 private:
  struct Stream {
    std::string name;   // the name read or written
    std::string shown;  // the stream's name in messages; empty for a file
  };

  static Stream Named(const std::string& given, int dash, const char* dash_name);

  Stream source_;
  Stream dest_;
};

}  // namespace mirn
