// The records of a source file: the whole file in one buffer that the program
// owns, with an index of where each line starts. A record is a view into the
// buffer, without its line terminator, bytes exactly as in the file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/byte_buffer.h"
#include "core/read/line_scan.h"
#include "core/platform/mapped_file.h"

namespace mirn {

class SourceLines {
 public:
  SourceLines() = default;
  // A whole source is never copied by accident.
  SourceLines(const SourceLines&) = delete;
  SourceLines& operator=(const SourceLines&) = delete;
  SourceLines(SourceLines&&) = default;
  SourceLines& operator=(SourceLines&&) = default;

  // Takes the file's bytes and indexes its lines. A line ends at CR LF, a
  // lone LF or a lone CR; a last line without a terminator is still a
  // record, and the terminator after the last line makes no empty record.
  // One 0x1A byte at the very end of the file is the old end-of-file marker
  // and is dropped; a 0x1A anywhere else is data. A large buffer is indexed
  // on several cores.
  static SourceLines FromBytes(ByteBuffer bytes);
  // The same from a copy of `bytes`.
  static SourceLines FromBytes(std::string_view bytes);
  // The same from a scan of all of `bytes` already made (while they were
  // read); a scan that left bytes out is made again. Throws std::bad_alloc
  // when memory ran out for the scan or the index.
  static SourceLines FromScan(ByteBuffer bytes, LineScan scan);
  // The same with the records left in a file mapped into memory, which the
  // records share.
  static SourceLines FromMapping(std::shared_ptr<const MappedFile> file);

  // The mapped file the records are in changed since (see
  // core/mapped_file.h): what they hold is not the file any more.
  bool source_changed() const { return mapping_ && mapping_->changed(); }

  // Record 1 is no record any more (it was the heading line): the others
  // move up by one. Nothing when there are no records.
  void DropFirstRecord();
  // The dropped line is record 1 again; false when no line was dropped.
  bool RestoreFirstRecord();

  // True when a record before the last holds an odd number of double quotes
  // (a quoted value with a line break in it), as the bytes stood when they
  // were indexed.
  bool quoted_line_break() const { return quoted_line_break_; }

  // The bytes the records were indexed in (a copy of a mapped file's), the
  // index given up.
  ByteBuffer TakeBytes() &&;

  // All the bytes the records were indexed in (the dropped first line and a
  // final 0x1A too).
  std::string_view text() const { return std::string_view(data_, size_); }

  // The number of records (SrcLineCount).
  std::size_t count() const { return count_; }

  // The bytes of the records with their terminators (the file less a final
  // 0x1A, and less the first line when it was dropped).
  std::size_t byte_count() const {
    return count_ == 0 ? 0 : starts_[first_ + count_] - starts_[first_];
  }

  // Record `index`, counting from 1 (SrcLines(index)).
  // REQUIRES: 1 <= index <= count().
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = starts_[first_ + index - 1];
    std::size_t end = starts_[first_ + index];
    // A record holds no CR or LF, so whatever of them precedes the next
    // start is the terminator: LF, CR or CR LF (or nothing at the very end).
    const char* data = data_;
    if (end > begin && data[end - 1] == '\n') --end;
    if (end > begin && data[end - 1] == '\r') --end;
    return std::string_view(data + begin, end - begin);
  }

 private:
  // Indexes the records of data_[0, size) from a scan of them.
  static SourceLines Index(SourceLines lines, std::size_t size, LineScan scan);
  static LineScan ScanAll(const char* data, std::size_t size);

  ByteBuffer bytes_;
  std::shared_ptr<const MappedFile> mapping_;  // or the records are there
  const char* data_ = nullptr;                 // bytes_'s or mapping_'s
  std::size_t size_ = 0;
  // Where each record starts, then the end of the last one (count_ + 1
  // entries; none when there are no records). Filled in parts on several
  // cores, so not zero-filled first.
  std::vector<std::size_t, UninitializedAllocator<std::size_t>> starts_;
  std::size_t first_ = 0;  // entries of starts_ before record 1 (a dropped line)
  std::size_t count_ = 0;
  bool quoted_line_break_ = false;
};

}  // namespace mirn
