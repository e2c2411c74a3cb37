/*
 * Gives destination items new names by row, where row n also takes source column n, or becomes
 * unassigned when the source has fewer columns. ConfirmItemNames applies the typed names, while
 * ColumnsNamesWouldChange works out the same column changes without touching the items. Both build
 * the new text with RowItemText, so the forecast and the result follow one rule. The note
 * functions put such changes into words.
 */
#include "core/assign/item_names.h"

#include <algorithm>

#include "core/assign/item_making.h"
#include "core/items/item_texts.h"

namespace mirn {

namespace {

// The text row `i` (1-based) gives its item under `name`.
std::string RowItemText(std::string_view name, std::size_t i, const TextList& fields) {
  // Rows count from 1 and fields from 0. With 8 fields, row 8 reads fields.Text(7) and row 9
  // becomes unassigned.
  return i <= fields.Count() ? DestItemText(name, i, SourceItemValue(fields.Text(i - 1)))
                             : UnassignedItemText(name);
}

std::size_t ShownRows(const TextList& items) {
  // The last entry of the list is not an item and gets no row; an empty list gives 0 instead of
  // wrapping round.
  return std::min(items.Count() > 0 ? items.Count() - 1 : 0, kItemNameRows);
}

std::string MarkerDigits(std::string_view marker) {
  while (!marker.empty() && marker.front() == ' ') marker.remove_prefix(1);
  return std::string(marker);
}

// "電話 (9→8)、住所２ (--→9)".
std::string ChangesText(const std::vector<ColumnChange>& changes, const TextList& items) {
  std::string text;
  for (const ColumnChange& change : changes) {
    if (!text.empty()) text += "、";
    text += ItemNameForNote(items.Text(change.index)) + " (" + MarkerDigits(change.before) + "→" +
            MarkerDigits(change.after) + ")";
  }
  return text;
}

}  // namespace

// Each row stands alone: a refused one shows its message and leaves its item as it was, while rows
// before and after it still take effect. An empty text skips the row, so that item keeps its
// column too.
std::vector<ColumnChange> ConfirmItemNames(const std::vector<RowText>& row_texts,
                                           TextList& items, const TextList& fields,
                                           Desktop& desktop) {
  std::vector<ColumnChange> changes;
  const std::size_t rows = std::min(row_texts.size(), ShownRows(items));
  for (std::size_t i = 1; i <= rows; ++i) {
    const RowText& text = row_texts[i - 1];
    if (!text) {
      desktop.ShowMessage(kNameNotCp932Message, MessageIcon::kExclamation, MessageButtons::kOk);
      continue;
    }
    if (text->empty()) continue;
    // Blanks at the end do not count towards the width, which is measured in bytes.
    const std::size_t length = text->find_last_not_of(' ') + 1;  // npos + 1 == 0
    if (length > kItemNameWidth) {
      desktop.ShowMessage(kNameTooLongMessage, MessageIcon::kExclamation, MessageButtons::kOk);
      continue;
    }
    // Taken before Replace overwrites the entry. Only a changed marker is recorded: an item on
    // column 9 confirmed in row 8 is listed as 9→8, but a new name on the same column is not
    // listed.
    const std::string before(ItemMarker(items.Text(i - 1)));
    items.Replace(i - 1, RowItemText(*text, i, fields));
    const std::string after(ItemMarker(items.Text(i - 1)));
    if (after != before) changes.push_back({i - 1, before, after});
  }
  return changes;
}

std::vector<ColumnChange> ColumnsNamesWouldChange(const TextList& items, const TextList& fields) {
  std::vector<ColumnChange> changes;
  for (std::size_t i = 1; i <= ShownRows(items); ++i) {
    const std::string text = items.Text(i - 1);
    const std::string before(ItemMarker(text));
    const std::string after(ItemMarker(RowItemText(ItemName(text), i, fields)));
    if (after != before) changes.push_back({i - 1, before, after});
  }
  return changes;
}

std::string ItemNamesOkNote(const TextList& items, const TextList& fields) {
  const std::vector<ColumnChange> changes = ColumnsNamesWouldChange(items, fields);
  std::string note = "OK で、名前を入れた項目 n は列 n を取ります。";
  if (changes.empty()) return note + "列の変わる項目はありません。";
  return note + "列が変わり、つないだ列と整形が外れる項目: " + ChangesText(changes, items);
}

std::string ColumnChangesNote(const std::vector<ColumnChange>& changes, const TextList& items,
                              const std::vector<std::size_t>& plain_again) {
  // Without column changes the note is empty, even if plain_again holds items.
  if (changes.empty()) return {};
  std::string note = "書式: 列が変わった項目: " + ChangesText(changes, items);
  if (!plain_again.empty()) {
    std::string names;
    for (const std::size_t index : plain_again) {
      if (!names.empty()) names += "、";
      names += ItemNameForNote(items.Text(index));
    }
    note += " (つないだ列と整形を外しました: " + names + ")";
  }
  return note;
}

std::size_t RowAfterEnter(std::size_t row, std::size_t src_field_count, std::size_t shown_rows) {
  // With 8 fields, row 7 leads to 8 and row 8 back to 1. If only 5 rows are shown, row 5 aims at 6
  // and so stays at 5.
  const std::size_t target = src_field_count > row ? row + 1 : 1;
  if (target > kItemNameRows || target > shown_rows) return row;
  return target;
}

}  // namespace mirn
