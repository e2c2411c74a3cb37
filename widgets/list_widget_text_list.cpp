/*
 * Stores each entry in a list widget twice, as decoded text for display and as its original bytes
 * under a user role. Reads use the bytes, since decoding can lose what CP932 does not define. An
 * index passed to Text, IsSelected or SetSelected must be below Count(), because the item is used
 * without a null check.
 */
#include "widgets/list_widget_text_list.h"

#include "widgets/cp932_text.h"

namespace mirn {
namespace {

constexpr int kBytesRole = Qt::UserRole;

int Row(std::size_t index) { return static_cast<int>(index); }

}  // namespace

std::size_t ListWidgetTextList::Count() const {
  return static_cast<std::size_t>(widget_->count());
}

std::string ListWidgetTextList::Text(std::size_t index) const {
  return widget_->item(Row(index))->data(kBytesRole).toByteArray().toStdString();
}

bool ListWidgetTextList::IsSelected(std::size_t index) const {
  return widget_->item(Row(index))->isSelected();
}

void ListWidgetTextList::SetSelected(std::size_t index, bool selected) {
  QListWidgetItem* item = widget_->item(Row(index));
  if (selected && widget_->selectionMode() == QAbstractItemView::SingleSelection) {
    widget_->setCurrentItem(item);
    widget_->scrollToItem(item);
  }
  item->setSelected(selected);
}

void ListWidgetTextList::Insert(std::size_t index, const std::string& text) {
  auto* item = new QListWidgetItem(FromCp932(text));
  item->setData(kBytesRole, QByteArray::fromStdString(text));
  widget_->insertItem(Row(index), item);
}

// takeItem hands ownership to the caller, so the item must be deleted here.
void ListWidgetTextList::Remove(std::size_t index) { delete widget_->takeItem(Row(index)); }

void ListWidgetTextList::Clear() { widget_->clear(); }

}  // namespace mirn
