#include "core/split_record.h"

#include "core/item_texts.h"

namespace mirn {

void SplitRecord(SharedData& data, std::string_view line) {
  // Only the fields a list can offer are kept; the rest are counted.
  SplitLine(line, data.ConvMode == kCommaMode ? ',' : '\t', data.SrcFields, kMaxListedFields);
}

}  // namespace mirn
