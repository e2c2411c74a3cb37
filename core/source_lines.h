// The records of a source file: the whole file in one buffer that the program
// owns, with an index of where each line starts and ends. A record is a view
// into the buffer, without its line terminator, bytes exactly as in the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirn {

class SourceLines {
 public:
  SourceLines() = default;

  // Takes the file's bytes and indexes its lines. A line ends at CR LF, a
  // lone LF or a lone CR; a last line without a terminator is still a
  // record, and the terminator after the last line makes no empty record.
  // One 0x1A byte at the very end of the file is the old end-of-file marker
  // and is dropped; a 0x1A anywhere else is data.
  static SourceLines FromBytes(std::string bytes);

  // The number of records (SrcLineCount).
  std::size_t count() const { return spans_.size(); }

  // Record `index`, counting from 1 (SrcLines(index)).
  // REQUIRES: 1 <= index <= count().
  std::string_view operator[](std::size_t index) const {
    const Span& s = spans_[index - 1];
    return std::string_view(bytes_).substr(s.begin, s.end - s.begin);
  }

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;
  };
  std::string bytes_;
  std::vector<Span> spans_;
};

}  // namespace mirn
