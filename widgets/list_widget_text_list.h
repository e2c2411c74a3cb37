// A list widget seen as a TextList: the window's list holds the assignment
// itself. Every entry keeps its CP932 bytes untouched; the widget only shows
// them decoded.
#pragma once

#include <QListWidget>

#include "core/items/text_list.h"

namespace mirn {

class ListWidgetTextList : public TextList {
 public:
  explicit ListWidgetTextList(QListWidget* widget) : widget_(widget) {}

  std::size_t Count() const override;
  std::string Text(std::size_t index) const override;
  bool IsSelected(std::size_t index) const override;
  void SetSelected(std::size_t index, bool selected) override;
  void Insert(std::size_t index, const std::string& text) override;
  void Remove(std::size_t index) override;
  void Clear() override;

  QListWidget* widget() const { return widget_; }

 private:
  QListWidget* widget_;
};

}  // namespace mirn
