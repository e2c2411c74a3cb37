// How a destination kind other than the design's lays out the records: the
// converter makes each record's values (one per destination item, CP932, as
// the design's layout would write them between its quotes) and hands them to
// the layout, which appends the record's bytes. The design's own layout has
// no such object: it keeps the converter's fast path.
#pragma once

#include <span>
#include <string>

namespace mirn {

class RecordLayout {
 public:
  virtual ~RecordLayout() = default;

  // The bytes before the first record (a byte-order mark, a heading line);
  // written also when there are no records.
  virtual std::string Head() const = 0;

  // Appends the bytes of one record. Called on several threads at once: it
  // keeps no state of its own.
  virtual void AppendRecord(std::span<const std::string> values, std::string& out) const = 0;
};

}  // namespace mirn
