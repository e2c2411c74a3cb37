// How a destination kind other than the design's lays out the records: the
// converter makes each record's values (one per destination item, CP932, as
// the design's layout would write them between its quotes) and hands them to
// the layout, which appends the record's bytes. The design's own layout has
// no such object: it keeps the converter's fast path.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace mirn {

// What a kind cannot hold as a value stands; the value is written as it is.
enum class LayoutLimit : std::size_t {
  kNameUnsplit,     // a card's 氏名 with no space between family and given name
  kPostalNotSeven,  // a card's 〒 that is not seven digits
  kUndefinedBytes,  // a value of bytes CP932 does not define (U+FFFD in UTF-8; in Shift-JIS
                    // a reader may take them with the byte after them)
};
inline constexpr std::size_t kLayoutLimitCount = 3;

// Per limit, the item (1-based) of one record that met it; 0: none did.
using LayoutNotes = std::array<std::size_t, kLayoutLimitCount>;

class RecordLayout {
 public:
  virtual ~RecordLayout() = default;

  // The bytes before the first record (a byte-order mark, a heading line);
  // written also when there are no records.
  virtual std::string Head() const = 0;

  // Appends the bytes of one record, and tells what of it the kind could
  // not hold as it stands. Called on several threads at once: it keeps no
  // state of its own.
  virtual LayoutNotes AppendRecord(std::span<const std::string> values,
                                   std::string& out) const = 0;
};

}  // namespace mirn
