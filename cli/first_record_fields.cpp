#include "cli/first_record_fields.h"

#include <algorithm>
#include <utility>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/convert/split_record.h"

namespace mirn {

std::size_t ListFirstRecordFields(SharedData& data, TextList& fields) {
  fields.Clear();
  std::size_t count = 0;
  if (data.SrcLineCount() > 0) {
    SplitSourceRecord(data, 1);
    count = data.SrcFieldCount();
    // Its bytes are not needed again, and go now (a string moved onto keeps
    // its buffer; one swapped away takes it along).
    FieldList gone;
    std::swap(data.SrcFields, gone);
    const std::size_t listed = std::min(count, kMaxListedFields);
    for (std::size_t k = 1; k <= listed; ++k) fields.Append(SourceItemText(k, ""));
  }
  fields.Append(std::string(kNoSourceEntry));
  return count;
}

}  // namespace mirn
