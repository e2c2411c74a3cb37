// The source fields list the batch command builds its destination items
// from. The command shows no list, so the entries carry no values: a record
// of a hundred megabytes is then held once more while it is converted, not
// four times (its fields, the list, the items).
#pragma once

#include "core/convert/shared_data.h"
#include "core/items/text_list.h"

namespace mirn {

// Fills `fields` with one entry per field of record 1 (at most
// kMaxListedFields), each with an empty value, then the "[--]" entry (the
// entry alone when there are no records), and leaves data.SrcFields empty.
// Returns how many fields record 1 has.
std::size_t ListFirstRecordFields(SharedData& data, TextList& fields);

}  // namespace mirn
