/*
 * Finds the first selected entry of a list and keeps an in-memory list whose entries carry their
 * own selected flags.
 */
#include "core/items/text_list.h"

namespace mirn {

std::optional<std::size_t> FirstSelected(const TextList& list) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list.IsSelected(i)) return i;
  }
  return std::nullopt;
}

VectorTextList::VectorTextList(std::vector<std::string> texts, Selection selection)
    : selection_(selection) {
  for (std::string& text : texts) entries_.push_back({std::move(text), false});
}

void VectorTextList::SetSelected(std::size_t index, bool selected) {
  // Selecting clears the other flags first, so a single-selection list has at most one selected
  // entry; deselecting leaves the others alone.
  if (selected && selection_ == Selection::kSingle) {
    for (Entry& entry : entries_) entry.selected = false;
  }
  entries_.at(index).selected = selected;
}

void VectorTextList::Insert(std::size_t index, const std::string& text) {
  // `index` may equal the entry count, which appends; a greater one is outside what vector::insert
  // accepts.
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), Entry{text, false});
}

void VectorTextList::Remove(std::size_t index) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> VectorTextList::Texts() const {
  std::vector<std::string> texts;
  for (const Entry& entry : entries_) texts.push_back(entry.text);
  return texts;
}

}  // namespace mirn
