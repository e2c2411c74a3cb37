// Building the two assignment lists from the shared records: the source
// fields list of the record shown, the initial destination items, and the
// rebuild of every destination item's value when another record is shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/items/column_list.h"
#include "core/read/conversion_source.h"
#include "core/items/text_list.h"

namespace mirn {

// The name of initial destination item `i` (1-based), exactly 10 bytes:
// "項目" + i as two digits + four blanks. A TAB source gets the same names as
// a comma source, since no standard order of its columns is known.
std::string InitialItemName(std::size_t i);

// Fills `fields` with record `n` (1-based): one source item text per field
// (at most kMaxListedFields), then "[--] : ///新規項目///". Splits only that
// record, into data.SrcFields.
void ShowRecord(ConversionSource& data, std::size_t n, TextList& fields);

// The same list of record 1 for a caller that shows none (the batch
// command): the entries carry no values, so that a record of a hundred
// megabytes is held once more while it is converted, not four times (its
// fields, the list, the items); the entry "[--]" alone without records.
// data.SrcFields is left as it was. Returns how many fields record 1 has.
std::size_t ListFirstRecordFields(const ConversionSource& data, TextList& fields);

// One destination item per entry of `fields` but the last, each taking the
// column of its own position, then the end marker.
void FillItemList(const TextList& fields, TextList& items);

// The destination items of a column list, in its order: item i takes the
// name of initial item i and its column (showing that column's value in
// `fields`), or no source for none; then the end marker.
void FillItemListFromColumns(const std::vector<ColumnChoice>& columns, const TextList& fields,
                             TextList& items);

// What the window says of a record wider than the fields a list can show
// ("このレコードは 120 列あります。割り付けできるのは 99 列目までです。");
// empty for a record that fits.
std::string WideRecordNote(std::size_t field_count);

// Rebuilds every destination item (not the end marker) with its name, the
// column ItemSourceColumn gives ("--" becomes a number) and that column's
// value in `fields`; a column with no entry in `fields` shows no value.
void RefreshItemValues(TextList& items, const TextList& fields);

}  // namespace mirn
