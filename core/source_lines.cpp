#include "core/source_lines.h"

#include <algorithm>
#include <vector>

#include "core/byte_scan.h"
#include "core/usable_cores.h"

namespace mirn {
namespace {

// Below this a single thread indexes the buffer; above it each core takes at
// least this much.
constexpr std::size_t kIndexPartBytes = std::size_t{4} << 20;

// Calls on_start(p) for every record start p in (from, to]: the byte after
// each terminator that ends in [from, to), as long as a record follows it.
// A CR directly followed by LF is one terminator, which ends at the LF, so a
// CR LF split across two parts is still counted once.
template <typename OnStart>
void ForEachStart(const char* data, std::size_t size, std::size_t from, std::size_t to,
                  OnStart&& on_start) {
  const char* const end = data + to;
  for (const char* p = FindEither(data + from, end, '\r', '\n'); p != end;
       p = FindEither(p + 1, end, '\r', '\n')) {
    const std::size_t at = static_cast<std::size_t>(p - data);
    if (*p == '\r' && at + 1 < size && p[1] == '\n') continue;  // the LF ends it
    if (at + 1 < size) on_start(at + 1);
  }
}

}  // namespace

SourceLines SourceLines::FromBytes(std::string_view bytes) {
  return FromBytes(ByteBuffer(bytes.begin(), bytes.end()));
}

SourceLines SourceLines::FromBytes(ByteBuffer bytes) {
  SourceLines lines;
  std::size_t size = bytes.size();
  if (size > 0 && bytes.data()[size - 1] == '\x1A') --size;
  lines.bytes_ = std::move(bytes);
  if (size == 0) return lines;
  const char* data = lines.bytes_.data();

  const std::size_t parts =
      std::max<std::size_t>(1, std::min(UsableCores(), size / kIndexPartBytes));
  auto part_begin = [&](std::size_t i) { return size / parts * i; };
  auto part_end = [&](std::size_t i) { return i + 1 == parts ? size : part_begin(i + 1); };

  // Two passes over each part: count its starts, then write them in place,
  // so that the index is allocated once at its final size.
  std::vector<std::size_t> counts(parts, 0);
  RunParts(parts, [&](std::size_t i) {
    std::size_t n = 0;
    ForEachStart(data, size, part_begin(i), part_end(i), [&](std::size_t) { ++n; });
    counts[i] = n;
  });
  std::size_t total = 1;  // the first record starts at 0
  for (std::size_t n : counts) total += n;
  lines.starts_ = std::make_unique_for_overwrite<std::size_t[]>(total + 1);
  lines.count_ = total;
  lines.starts_[0] = 0;
  lines.starts_[total] = size;
  std::vector<std::size_t> offsets(parts, 1);
  for (std::size_t i = 1; i < parts; ++i) offsets[i] = offsets[i - 1] + counts[i - 1];
  std::size_t* starts = lines.starts_.get();
  RunParts(parts, [&](std::size_t i) {
    std::size_t* out = starts + offsets[i];
    ForEachStart(data, size, part_begin(i), part_end(i), [&](std::size_t p) { *out++ = p; });
  });
  return lines;
}

}  // namespace mirn
