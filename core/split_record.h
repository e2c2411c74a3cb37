// Splitting a record under the conversion mode into the shared fields.
#pragma once

#include <string_view>

#include "core/shared_data.h"

namespace mirn {

// Splits `line` into data.SrcFields: comma rules in comma mode unless the
// line holds a TAB, TAB rules otherwise. Field SrcFieldCount() + 1 reads
// empty afterwards (the column just past the last field). The fields past
// the ones a list can show (kMaxListedFields) are counted, not kept.
void SplitRecord(SharedData& data, std::string_view line);

}  // namespace mirn
