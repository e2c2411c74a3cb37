/*
 * Builds the source fields list from a split record and the destination items from that list. Both
 * lists end in an entry that is no field or item, "[--]" in the one and the end marker in the
 * other, and the loops here count on it. ShowRecord leaves its split in the shared data, while
 * ListFirstRecordFields uses one of its own.
 */
#include "core/assignment/item_lists.h"

#include <algorithm>

#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/convert/split_record.h"

namespace mirn {

std::string InitialItemName(std::size_t i) {
  std::string name(kItemWord);
  name += FormatTwoDigits(static_cast<std::int64_t>(i));
  return PadItemName(name);
}

namespace {

enum class ListedValues { kShown, kNone };

// The source fields list of a record split into `split`: one entry per field
// (at most kMaxListedFields), then the "[--]" entry.
void ListFields(const FieldList& split, ListedValues values, TextList& fields) {
  fields.Clear();
  // Fields past the limit get no entry, though split.count() still includes them;
  // ListFirstRecordFields returns that full count.
  const std::size_t shown = std::min(split.count(), kMaxListedFields);
  for (std::size_t k = 1; k <= shown; ++k) {
    fields.Append(SourceItemText(k, values == ListedValues::kShown ? split[k] : ""));
  }
  fields.Append(std::string(kNoSourceEntry));
}

}  // namespace

void ShowRecord(ConversionSource& data, std::size_t n, TextList& fields) {
  SplitSourceRecord(data, n);
  ListFields(data.SrcFields, ListedValues::kShown, fields);
}

std::size_t ListFirstRecordFields(const ConversionSource& data, TextList& fields) {
  FieldList split;
  if (data.SrcLineCount() > 0) SplitSourceRecord(data, 1, split);
  ListFields(split, ListedValues::kNone, fields);
  return split.count();
}

void FillItemList(const TextList& fields, TextList& items) {
  items.Clear();
  const std::size_t n = fields.Count();
  // Three fields make four entries with "[--]", so i runs from 1 to 3. An empty `fields` leaves
  // just the end marker.
  for (std::size_t i = 1; i < n; ++i) {
    items.Append(DestItemText(InitialItemName(i), i, SourceItemValue(fields.Text(i - 1))));
  }
  items.Append(std::string(kEndMarker));
}

void FillItemListFromColumns(const std::vector<ColumnChoice>& columns, const TextList& fields,
                             TextList& items) {
  items.Clear();
  std::size_t i = 0;
  for (const ColumnChoice& column : columns) {
    // Counted for unassigned entries too, so names follow the position and not the column: columns
    // 3, none, 1 give initial names 1, 2 and 3.
    ++i;
    if (!column) {
      items.Append(UnassignedItemText(InitialItemName(i)));
      continue;
    }
    items.Append(DestItemText(InitialItemName(i), *column,
                              ListedValue(fields, static_cast<int>(*column))));
  }
  items.Append(std::string(kEndMarker));
}

std::string WideRecordNote(std::size_t field_count) {
  if (field_count <= kMaxListedFields) return {};
  return "このレコードは " + std::to_string(field_count) + " 列あります。割り付けできるのは " +
         std::to_string(kMaxListedFields) + " 列目までです。";
}

void RefreshItemValues(TextList& items, const TextList& fields) {
  // Starting at 1 and working on i - 1 spares the end marker and does nothing for an empty list.
  for (std::size_t i = 1; i < items.Count(); ++i) {
    const std::string old_text = items.Text(i - 1);
    const int c = ItemSourceColumn(old_text, fields.Count());
    items.Replace(i - 1, DestItemText(ItemName(old_text), static_cast<std::size_t>(c),
                                      ListedValue(fields, c)));
  }
}

}  // namespace mirn
