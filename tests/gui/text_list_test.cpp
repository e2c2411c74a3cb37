// One suite for every TextList: the vector list of the tests and the batch
// command, and the list widgets of the windows, must behave alike.
#include <QListWidget>
#include <QtTest>
#include <memory>

#include "widgets/list_widget_text_list.h"
#include "core/items/text_list.h"
#include "tests/gui/window_test.h"

namespace mirn {
namespace {

// Runs one script of edits and selections against two TextList implementations, so a difference
// between them fails the data row concerned. Make builds the list, and behavesAlike drives it
// through the TextList interface alone, first with multiple and then with single selection. The
// widget is declared before the list built on its bare pointer, so the list is destroyed first.
struct Lists {
  std::unique_ptr<QListWidget> widget;  // only for the widget list
  std::unique_ptr<TextList> list;
};

Lists Make(bool widget, bool single) {
  Lists lists;
  if (widget) {
    lists.widget = std::make_unique<QListWidget>();
    lists.widget->setSelectionMode(single ? QAbstractItemView::SingleSelection
                                          : QAbstractItemView::MultiSelection);
    // The widget stays at its heap address when Lists is returned, so the pointer passed here
    // remains valid.
    lists.list = std::make_unique<ListWidgetTextList>(lists.widget.get());
  } else {
    lists.list = std::make_unique<VectorTextList>(single ? VectorTextList::Selection::kSingle
                                                         : VectorTextList::Selection::kMultiple);
  }
  return lists;
}

}  // namespace

class TextListTest : public QObject {
  Q_OBJECT

 private slots:
  void behavesAlike_data() {
    QTest::addColumn<bool>("widget");
    QTest::newRow("vector") << false;
    QTest::newRow("list widget") << true;
  }

  void behavesAlike() {
    QFETCH(bool, widget);
    Lists multi = Make(widget, false);
    TextList& list = *multi.list;
    list.Append("b");
    list.Insert(0, "a");
    list.Append("\x93\x8C\x81");  // a trailing lead byte survives untouched
    QCOMPARE(list.Count(), std::size_t{3});
    QCOMPARE(list.Text(0), std::string("a"));
    QCOMPARE(list.Text(2), std::string("\x93\x8C\x81"));

    list.SetSelected(0, true);
    list.SetSelected(2, true);
    QVERIFY(list.IsSelected(0) && !list.IsSelected(1) && list.IsSelected(2));
    QCOMPARE(FirstSelected(list), std::optional<std::size_t>(0));

    list.Replace(0, "z");  // a replaced entry loses its selection
    QCOMPARE(list.Text(0), std::string("z"));
    QVERIFY(!list.IsSelected(0) && list.IsSelected(2));
    // Selection must travel with its entry: the insertion moves the selected last entry from index
    // 2 to 3, and removing entry 0 brings it back to 2.
    list.Insert(1, "new");
    QVERIFY(!list.IsSelected(1));
    list.Remove(0);
    QCOMPARE(list.Text(0), std::string("new"));
    QVERIFY(list.IsSelected(2));
    list.Clear();
    QCOMPARE(list.Count(), std::size_t{0});
    QCOMPARE(FirstSelected(list), std::nullopt);

    Lists single_lists = Make(widget, true);
    TextList& single = *single_lists.list;
    for (const char* text : {"p", "q", "r"}) single.Append(text);
    single.SetSelected(0, true);
    // In single mode a new selection replaces the old one, so index 0 must be dropped without an
    // explicit deselect.
    single.SetSelected(2, true);
    QVERIFY(!single.IsSelected(0) && single.IsSelected(2));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::TextListTest)
#include "text_list_test.moc"
