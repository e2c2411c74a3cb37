#include "core/read/source_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/platform/usable_cores.h"
#include "core/read/unicode_decoder.h"

namespace mirn {
namespace {

// Below this a single thread indexes the buffer; above it each core takes at
// least this much.
constexpr std::size_t kIndexPartBytes = std::size_t{4} << 20;

}  // namespace

SourceLines SourceLines::FromBytes(std::string_view bytes) {
  return FromBytes(ByteBuffer(bytes.begin(), bytes.end()));
}

LineScan SourceLines::ScanAll(const char* data, std::size_t size) {
  const std::size_t parts =
      std::max<std::size_t>(1, std::min(UsableCores(), size / kIndexPartBytes));
  LineScan scan(parts);
  RunParts(parts, [&](std::size_t i) {
    const std::size_t begin = size / parts * i;
    const std::size_t end = i + 1 == parts ? size : size / parts * (i + 1);
    scan.Scan(i, data, begin, end);
  });
  return scan;
}

SourceLines SourceLines::FromBytes(ByteBuffer bytes) {
  LineScan scan = ScanAll(bytes.data(), bytes.size());
  return FromScan(std::move(bytes), std::move(scan));
}

SourceLines SourceLines::FromMapping(std::shared_ptr<const MappedFile> file) {
  SourceLines lines;
  const std::size_t size = file->size();
  lines.data_ = file->data();
  lines.size_ = size;
  lines.mapping_ = std::move(file);
  LineScan scan = ScanAll(lines.data_, size);
  return Index(std::move(lines), size, std::move(scan));
}

SourceLines SourceLines::FromUtf8(ByteBuffer bytes, std::size_t skip, LineScan scan) {
  SourceLines lines;
  const std::size_t size = bytes.size() - skip;
  lines.bytes_ = std::move(bytes);
  lines.data_ = lines.bytes_.data() + skip;
  lines.size_ = size;
  lines.held_ = Held::kUtf8;
  return Index(std::move(lines), size, std::move(scan));
}

SourceLines SourceLines::FromUtf8(std::shared_ptr<const MappedFile> file, std::size_t skip,
                                  LineScan scan) {
  SourceLines lines;
  const std::size_t size = file->size() - skip;
  lines.data_ = file->data() + skip;
  lines.size_ = size;
  lines.mapping_ = std::move(file);
  lines.held_ = Held::kUtf8;
  return Index(std::move(lines), size, std::move(scan));
}

SourceLines SourceLines::FromUtf16(ByteBuffer bytes, std::size_t skip, bool big_endian,
                                   std::string_view narrowed, LineScan scan) {
  SourceLines lines;
  lines.size_ = bytes.size() - skip;
  lines.bytes_ = std::move(bytes);
  lines.data_ = lines.bytes_.data() + skip;
  return IndexUtf16(std::move(lines), big_endian, narrowed, std::move(scan));
}

SourceLines SourceLines::FromUtf16(std::shared_ptr<const MappedFile> file, std::size_t skip,
                                   bool big_endian, std::string_view narrowed, LineScan scan) {
  SourceLines lines;
  lines.size_ = file->size() - skip;
  lines.data_ = file->data() + skip;
  lines.mapping_ = std::move(file);
  return IndexUtf16(std::move(lines), big_endian, narrowed, std::move(scan));
}

SourceLines SourceLines::IndexUtf16(SourceLines lines, bool big_endian, std::string_view narrowed,
                                    LineScan scan) {
  // The narrowed text is indexed as a CP932 text would be, its entries
  // counting units; the records are then read from the UTF-16 bytes.
  const char* const data = lines.data_;
  const std::size_t size = lines.size_;
  lines.data_ = narrowed.data();
  lines.size_ = narrowed.size();
  lines = Index(std::move(lines), narrowed.size(), std::move(scan));
  lines.data_ = data;
  lines.size_ = size;
  lines.held_ = Held::kUtf16;
  lines.unit_ = 2;
  lines.big_endian_ = big_endian;
  return lines;
}

SourceLines SourceLines::FromScan(ByteBuffer bytes, LineScan scan) {
  SourceLines lines;
  const std::size_t size = bytes.size();
  lines.bytes_ = std::move(bytes);
  lines.data_ = lines.bytes_.data();
  lines.size_ = size;
  return Index(std::move(lines), size, std::move(scan));
}

SourceLines SourceLines::Index(SourceLines lines, std::size_t size, LineScan scan) {
  const char* data = lines.data_;
  const std::size_t text_size = WithoutEndMark(std::string_view(data, size)).size();
  if (scan.out_of_memory()) throw std::bad_alloc();

  std::vector<LineScan::Part>& parts = scan.parts_;
  // The parts must have covered the buffer, one after another.
  std::size_t covered = 0;
  for (const LineScan::Part& part : parts) {
    if (!part.started) continue;
    if (part.begin != covered) break;
    covered = part.end;
  }
  if (covered != size) return Index(std::move(lines), size, ScanAll(data, size));

  // A CR at the end of a part: a line end unless the next part begins with LF.
  for (LineScan::Part& part : parts) {
    if (!part.walk.pending_cr) continue;
    part.walk.pending_cr = false;
    if (LineEndUnits('\r', part.end < size ? data[part.end] : 0) == 2) continue;
    part.LineEnd(part.end - 1);
    if (part.out_of_memory) throw std::bad_alloc();
  }

  // Whether a line with an odd number of quotes has a line after it: the
  // parts' parities joined in order.
  bool open = false;  // parity of the line not ended yet
  bool any_end = false;
  bool found = false;
  bool last_odd = false;  // the line ended by the last line end so far
  for (const LineScan::Part& part : parts) {
    const LineScan::Quotes& q = part.quotes;
    const bool parity = part.walk.fields.quoted;
    if (q.terminators == 0) {
      open = open != parity;
      continue;
    }
    const bool first_odd = open != q.first;
    if (any_end && last_odd) found = true;
    any_end = true;
    if (q.terminators == 1) {
      last_odd = first_odd;
    } else {
      if (first_odd || q.found) found = true;
      last_odd = q.last_odd;
    }
    open = parity != q.at_last;
  }
  // The last line end counts only when a line follows it.
  const bool ends_the_text = text_size > 0 && LineEndUnits(data[text_size - 1], 0) != 0;
  lines.quoted_line_break_ = found || (any_end && last_odd && !ends_the_text);

  if (text_size == 0) return lines;
  // No record starts at the end of the text (a terminator after the last
  // line, or a 0x1A after it).
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    bool done = false;
    for (auto block = part->blocks.rbegin(); block != part->blocks.rend() && !done; ++block) {
      while (block->count > 0 && block->entries[block->count - 1] >= text_size) --block->count;
      done = block->count > 0;
    }
    if (done) break;
  }

  std::vector<std::size_t> offsets(parts.size() + 1, 1);  // the first record starts at 0
  for (std::size_t i = 0; i < parts.size(); ++i) offsets[i + 1] = offsets[i] + parts[i].count();
  const std::size_t total = offsets.back();
  lines.starts_.resize(total + 1);
  lines.count_ = total;
  std::size_t* starts = lines.starts_.data();
  starts[0] = 0;
  starts[total] = text_size;
  // A scan made while a text was decoded has a part for each piece: no more
  // threads than cores copy them.
  const std::size_t threads = std::min(
      {parts.size(), UsableCores(), std::max<std::size_t>(1, size / kIndexPartBytes)});
  RunParts(threads, [&](std::size_t t) {
    for (std::size_t i = t; i < parts.size(); i += threads) {
      std::size_t* out = starts + offsets[i];
      for (LineScan::Block& block : parts[i].blocks) {
        std::memcpy(out, block.entries, block.count * sizeof(std::size_t));
        out += block.count;
        LineScan::ReleaseBlock(block);  // so that the starts are not held twice
      }
    }
  });
  return lines;
}

void SourceLines::JoinLinesAt(const std::vector<std::size_t>& line_starts) {
  if (line_starts.empty() || count_ == 0) return;
  joined_ = true;
  // The entries before the last (the end of the text) that begin a line
  // going on from the one before it go.
  std::size_t* const starts = starts_.data();
  const std::size_t entries = first_ + count_;
  std::size_t kept = 0;
  auto next = line_starts.begin();
  for (std::size_t k = 0; k < entries; ++k) {
    while (next != line_starts.end() && *next < starts[k]) ++next;
    if (k > 0 && next != line_starts.end() && *next == starts[k]) continue;
    starts[kept++] = starts[k];
  }
  const std::size_t removed = entries - kept;
  starts[kept] = starts[entries];
  starts_.resize(kept + 1);
  count_ -= removed;
}

std::size_t SourceLines::RecordAt(std::size_t at) const {
  if (count_ == 0) return 0;
  const auto begin = starts_.begin() + static_cast<std::ptrdiff_t>(first_);
  const auto end = begin + static_cast<std::ptrdiff_t>(count_);
  const auto after = std::upper_bound(begin, end, at / unit_);
  return after == begin ? 1 : static_cast<std::size_t>(after - begin);
}

std::string_view SourceLines::operator[](std::size_t index) const {
  if (held_ == Held::kCp932) {
    return std::string_view(data_ + Begin(index), End(index) - Begin(index));
  }
  const std::lock_guard lock(kept_->mutex);
  const auto [place, added] = kept_->records.try_emplace(first_ + index);
  if (added) DecodeRecord(index, place->second, nullptr);
  return place->second;
}

void SourceLines::DecodeRecord(std::size_t index, std::string& decoded,
                               std::vector<RecordMark>* marks) const {
  const std::size_t begin = Begin(index);
  const std::size_t end = End(index);
  const auto* const text = reinterpret_cast<const unsigned char*>(data_);
  decoded.resize(DecodedRoom(end - begin));
  DecodeMarks found;
  std::size_t written = 0;
  // A record the rules joined is decoded line by line, each line end in it
  // one space, so that its marks fall where the joined record has them.
  for (std::size_t from = begin;;) {
    std::size_t to = end;
    std::size_t line_end = 0;  // the bytes of the line end at `to`
    if (joined_ && unit_ == 1) {
      const auto* found = std::find_if(data_ + from, data_ + end,
                                       [](char c) { return c == '\r' || c == '\n'; });
      to = static_cast<std::size_t>(found - data_);
      if (to < end) line_end = LineEndLength(std::string_view(data_, size_), to);
    } else if (joined_) {
      for (to = from; to + 2 <= end; to += 2) {
        const char32_t unit = UnitAt(to);
        if (unit != '\r' && unit != '\n') continue;
        line_end = 2 * LineEndUnits(unit, to + 4 <= size_ ? UnitAt(to + 2) : 0);
        break;
      }
      if (to + 2 > end) to = end;
    }
    std::size_t piece = 0;
    if (held_ == Held::kUtf8) {
      DecodeUtf8Text(text + from, text + to, text + size_, false, decoded.data() + written,
                     written, found, &piece);
    } else {
      DecodeUtf16Text(text + from, text + to, text + size_, big_endian_,
                      decoded.data() + written, written, found, &piece);
    }
    written += piece;
    if (to == end) break;
    decoded[written++] = ' ';
    from = to + line_end;
  }
  decoded.resize(written);
  if (marks != nullptr) {
    marks->clear();
    for (const Substitution& mark : found.first) marks->push_back({mark.offset, mark.code_point});
  }
}

void SourceLines::DropFirstRecord() {
  if (count_ == 0) return;
  ++first_;
  --count_;
}

bool SourceLines::RestoreFirstRecord() {
  if (first_ == 0) return false;
  --first_;
  ++count_;
  return true;
}

ByteBuffer SourceLines::TakeBytes() && {
  decltype(starts_)().swap(starts_);
  count_ = 0;
  first_ = 0;
  data_ = nullptr;
  size_ = 0;
  if (mapping_) {
    ByteBuffer copy(mapping_->data(), mapping_->data() + mapping_->size());
    mapping_.reset();
    return copy;
  }
  return std::move(bytes_);
}

}  // namespace mirn
