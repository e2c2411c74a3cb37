#include "core/split_record.h"

namespace mirn {

void SplitRecord(SharedData& data, std::string_view line) {
  SplitLine(line, data.ConvMode == kCommaMode ? ',' : '\t', data.SrcFields);
}

}  // namespace mirn
