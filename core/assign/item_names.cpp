/*
 * Writes the names typed in the editor's rows back into the items, and finds the row Enter leads
 * to. A row that fails gets its message and is passed over, so the other rows still take effect.
 */
#include "core/assign/item_names.h"

#include <algorithm>

#include "core/items/item_texts.h"
#include "core/items/item_texts.h"

namespace mirn {

void ConfirmItemNames(const std::vector<RowText>& row_texts, TextList& items,
                      const TextList& fields, Desktop& desktop) {
  const std::size_t item_count = items.Count() > 0 ? items.Count() - 1 : 0;
  // The end marker is not counted, so it cannot be renamed.
  const std::size_t rows = std::min({row_texts.size(), item_count, kItemNameRows});
  for (std::size_t i = 1; i <= rows; ++i) {
    const RowText& text = row_texts[i - 1];
    if (!text) {
      desktop.ShowMessage(kNameNotCp932Message, MessageIcon::kExclamation, MessageButtons::kOk);
      continue;
    }
    if (text->empty()) continue;
    // Trailing blanks do not count towards the width; a row of blanks alone has length 0 and
    // passes.
    const std::size_t length = text->find_last_not_of(' ') + 1;  // npos + 1 == 0
    if (length > kItemNameWidth) {
      desktop.ShowMessage(kNameTooLongMessage, MessageIcon::kExclamation, MessageButtons::kOk);
      continue;
    }
    // The item is rebuilt with the column of its row number, not the one it had.
    items.Replace(i - 1, i <= fields.Count()
                             ? DestItemText(*text, i, SourceItemValue(fields.Text(i - 1)))
                             : UnassignedItemText(*text));
  }
}

std::size_t RowAfterEnter(std::size_t row, std::size_t src_field_count, std::size_t shown_rows) {
  // With 5 fields, row 2 leads to 3 and row 5 back to 1. A target that is not shown leaves the row
  // unchanged.
  const std::size_t target = src_field_count > row ? row + 1 : 1;
  if (target > kItemNameRows || target > shown_rows) return row;
  return target;
}

}  // namespace mirn
