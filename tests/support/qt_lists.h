// What a list widget shows, entry by entry.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace mirn::testing {

inline QStringList Shown(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

}  // namespace mirn::testing
