#include "cli/first_record_fields.h"

#include "core/fixed_texts.h"
#include "core/item_texts.h"
#include "core/split_record.h"

namespace mirn {

void ListFirstRecordFields(SharedData& data, TextList& fields) {
  fields.Clear();
  if (data.SrcLineCount() > 0) {
    SplitRecord(data, data.SrcLines[1]);
    const std::size_t count = data.SrcFieldCount();
    data.SrcFields = FieldList();  // its bytes are not needed again
    for (std::size_t k = 1; k <= count; ++k) fields.Append(SourceItemText(k, ""));
  }
  fields.Append(std::string(kNoSourceEntry));
}

}  // namespace mirn
