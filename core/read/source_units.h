// How a source file's bytes are read as units: one byte (CP932, UTF-8) or
// two (UTF-16, either order), classified by the one classifier of
// unit_scan.h.
#pragma once

#include <cstddef>

#include "core/read/source_reading.h"
#include "core/read/unit_scan.h"
#include "core/text/byte_scan.h"

namespace mirn {

class SourceUnits {
 public:
  explicit SourceUnits(SourceEncoding encoding)
      : size_(encoding == SourceEncoding::kUtf16Le || encoding == SourceEncoding::kUtf16Be ? 2
                                                                                           : 1),
        big_endian_(encoding == SourceEncoding::kUtf16Be) {}

  std::size_t size() const { return size_; }

  // The quotes and line ends among the n <= 64 units at `from`.
  UnitClasses Classify(const char* from, std::size_t n) const {
    return ClassifyUnits(from, n, size_, big_endian_);
  }

  // The unit at `at`, which lies in the data.
  char32_t At(const char* at) const {
    const auto byte = [&](int k) { return static_cast<unsigned char>(at[k]); };
    if (size_ == 1) return byte(0);
    return big_endian_ ? char32_t{byte(0)} << 8 | byte(1) : char32_t{byte(1)} << 8 | byte(0);
  }

  // The first unit at from + k * size() below `to` (whole units only) that
  // is CR or LF, or nothing.
  const char* FindLineEnd(const char* from, const char* to) const {
    if (size_ == 1) {
      const char* found = FindEither(from, to, '\r', '\n');
      return found == to ? nullptr : found;
    }
    const char* at = from;
    while (to - at >= 2) {
      const char* found = FindEither(at + (big_endian_ ? 1 : 0), to, '\r', '\n');
      if (found == to) return nullptr;
      const char* unit = found - (big_endian_ ? 1 : 0);
      const std::ptrdiff_t offset = unit - from;
      if (offset % 2 == 0 && to - unit >= 2 && At(unit) == static_cast<unsigned char>(*found)) {
        return unit;
      }
      at = unit + (offset % 2 == 0 ? 2 : 1);
    }
    return nullptr;
  }

 private:
  std::size_t size_;
  bool big_endian_;
};

}  // namespace mirn
