// The records of a source file: the whole file in one buffer that the program
// owns (or mapped), with an index of where each line starts. A record of a
// CP932 source is a view into the buffer, without its line terminator, bytes
// exactly as in the file; a UTF-8 or UTF-16 source stays as it was read,
// and a record is made CP932 when it is asked for, from its bytes alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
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
  // The records of UTF-8 text, the bytes from `skip` on (past a byte-order
  // mark) of `bytes` or of `file`, indexed from `scan`, a scan of all of
  // that text; each record is decoded when it is asked for (Record). Throws
  // std::bad_alloc as FromScan does.
  static SourceLines FromUtf8(ByteBuffer bytes, std::size_t skip, LineScan scan);
  static SourceLines FromUtf8(std::shared_ptr<const MappedFile> file, std::size_t skip,
                              LineScan scan);
  // The records of UTF-16 text, the bytes from `skip` on of `bytes` or of
  // `file`, indexed from `scan`, a scan of `narrowed` (that text a byte a
  // unit, Utf16Survey::narrowed), which only the indexing reads; each
  // record is decoded when it is asked for. Throws as FromScan does.
  static SourceLines FromUtf16(ByteBuffer bytes, std::size_t skip, bool big_endian,
                               std::string_view narrowed, LineScan scan);
  static SourceLines FromUtf16(std::shared_ptr<const MappedFile> file, std::size_t skip,
                               bool big_endian, std::string_view narrowed, LineScan scan);

  // The lines that begin at `line_starts` (ascending, each the start of a
  // line of the text, counted in its units) go on the record before them:
  // the line end before each becomes one space in the record. Only for text
  // decoded when asked for (decoded_when_asked()).
  void JoinLinesAt(const std::vector<std::size_t>& line_starts);

  // The records are UTF-8 bytes, decoded when asked for.
  bool held_as_utf8() const { return held_ == Held::kUtf8; }
  // The records are Unicode (UTF-8 or UTF-16), decoded when asked for.
  bool decoded_when_asked() const { return held_ != Held::kCp932; }
  // The bytes of a unit of text(): 2 for UTF-16, 1 otherwise.
  std::size_t unit_bytes() const { return unit_; }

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
  // final 0x1A too): UTF-8 or UTF-16 for decoded_when_asked().
  std::string_view text() const { return std::string_view(data_, size_); }

  // Where record `index` begins and ends (before its terminator) in text().
  // REQUIRES: 1 <= index <= count().
  std::size_t Begin(std::size_t index) const { return Offset(first_ + index - 1); }
  std::size_t End(std::size_t index) const {
    return LineEndBefore(Offset(first_ + index - 1), Offset(first_ + index));
  }
  // The record whose bytes hold the offset `at` of text() (the last that
  // begins at or before it); 0 when there are no records.
  std::size_t RecordAt(std::size_t at) const;

  // The number of records (SrcLineCount).
  std::size_t count() const { return count_; }

  // The bytes of the records with their terminators (the file less a final
  // 0x1A, and less the first line when it was dropped).
  std::size_t byte_count() const {
    return count_ == 0 ? 0 : Offset(first_ + count_) - Offset(first_);
  }

  // Record `index`'s CP932 bytes, counting from 1: a view into the buffer,
  // or, for text decoded when asked for, the record decoded into `decoded`
  // (what is not well formed becomes "〓", as at reading). Each thread
  // gives a buffer of its own. REQUIRES: 1 <= index <= count().
  std::string_view Record(std::size_t index, std::string& decoded) const {
    if (held_ == Held::kCp932) {
      return std::string_view(data_ + Begin(index), End(index) - Begin(index));
    }
    DecodeRecord(index, decoded, nullptr);
    return decoded;
  }

  // Record `index` (SrcLines(index)), a view that stays valid while the
  // lines are held: a record decoded when asked for is kept from then on,
  // so this is for the few records a caller keeps; loops over the records
  // take Record. REQUIRES: 1 <= index <= count().
  std::string_view operator[](std::size_t index) const;

  // A character CP932 cannot hold in a record decoded when asked for: where
  // its "〓" stands in the record's CP932 bytes.
  struct RecordMark {
    std::size_t offset = 0;
    char32_t code_point = 0;
  };
  // Record `index` decoded into `decoded` as Record does, the marks of what
  // CP932 could not hold into *marks (decoded_when_asked() only).
  void DecodeRecord(std::size_t index, std::string& decoded,
                    std::vector<RecordMark>* marks) const;

 private:
  // A record holds no CR or LF (or its line ends were joined into spaces),
  // so whatever of them precedes the next start is the terminator: LF, CR
  // or CR LF (or nothing at the very end).
  std::size_t LineEndBefore(std::size_t begin, std::size_t end) const {
    if (unit_ == 1) {
      const char* data = data_;
      if (end > begin && data[end - 1] == '\n') --end;
      if (end > begin && data[end - 1] == '\r') --end;
      return end;
    }
    // An odd last byte of the text is no line end, nor the end of one.
    if ((end - begin) % 2 != 0) return end;
    if (end - begin >= 2 && UnitAt(end - 2) == '\n') end -= 2;
    if (end - begin >= 2 && UnitAt(end - 2) == '\r') end -= 2;
    return end;
  }
  // The UTF-16 unit at byte `at` of text().
  char32_t UnitAt(std::size_t at) const {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data_[at + k]); };
    return big_endian_ ? char32_t{byte(0)} << 8 | byte(1) : char32_t{byte(1)} << 8 | byte(0);
  }
  // Where entry k of starts_ stands in text(): the entries count units (an
  // odd last byte of UTF-16 text one more unit).
  std::size_t Offset(std::size_t k) const {
    return unit_ == 1 ? starts_[k] : std::min(starts_[k] * 2, size_);
  }
  // The UTF-16 records of `lines` (their source set), indexed from `scan`
  // of `narrowed`.
  static SourceLines IndexUtf16(SourceLines lines, bool big_endian, std::string_view narrowed,
                                LineScan scan);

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
  // What data_ holds: CP932, or Unicode decoded record by record.
  enum class Held : char { kCp932, kUtf8, kUtf16 };
  Held held_ = Held::kCp932;
  std::size_t unit_ = 1;  // the bytes of a unit of data_
  bool big_endian_ = false;  // UTF-16 read big-endian
  bool joined_ = false;  // a record may hold line ends that are spaces in it
  // The records operator[] decoded, by their entry in starts_.
  struct Kept {
    std::mutex mutex;
    std::map<std::size_t, std::string> records;
  };
  std::unique_ptr<Kept> kept_ = std::make_unique<Kept>();
};

}  // namespace mirn
