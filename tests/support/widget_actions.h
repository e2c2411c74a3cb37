// Window tests: finding controls by their object names and acting on them
// as a user does.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace mirn::testing {

// The control named `name` inside `window`; a missing one ends the test.
template <typename T>
T* Child(QWidget* window, const char* name) {
  T* child = window->findChild<T*>(name);
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

inline QStringList Texts(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

inline QStringList Texts(QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

// A tree's entries from the top, each indented by a space per level.
inline QStringList Texts(QTreeWidget* tree) {
  QStringList texts;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    texts << QString(depth, ' ') + (*it)->text(0);
  }
  return texts;
}

inline QTreeWidgetItem* Entry(QTreeWidget* tree, const QString& text) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->text(0) == text) return *it;
  }
  qFatal("no entry %s", qPrintable(text));
}

inline QListWidgetItem* Entry(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
  if (items.size() != 1) qFatal("no single entry %s", qPrintable(text));
  return items[0];
}

// A click on entry `row` of a list, scrolled into view first as a user
// scrolls to it.
inline void ClickRow(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  if (item == nullptr) qFatal("no row %d in %s", row, qPrintable(list->objectName()));
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

inline void Click(QListWidget* list, const QString& text) {
  ClickRow(list, list->row(Entry(list, text)));
}

// A double-click as the window system delivers it: press and release, then
// the double-click itself (QTest sends only the last).
inline void DoubleClickAt(QWidget* viewport, QPoint at) {
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

inline void DoubleClick(QListWidget* list, const QString& text) {
  DoubleClickAt(list->viewport(), list->visualItemRect(Entry(list, text)).center());
}

inline void DoubleClick(QTreeWidget* tree, const QString& text) {
  DoubleClickAt(tree->viewport(), tree->visualItemRect(Entry(tree, text)).center());
}

// Japanese text arrives from the input method as a committed string.
inline void CommitText(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

}  // namespace mirn::testing
