// The preview under the field assignment window's lists: the destination line
// of the record shown, after every command that changes the lists, with the
// values of short records marked.
#include <QTextEdit>
#include <QTextCursor>
#include <QtTest>

#include "assign/preview_panel.h"
#include "tests/support/assignment_window.h"
#include "tests/support/sjis.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::Sjis;

namespace mirn {

class PreviewPanelTest : public QObject {
  Q_OBJECT

  static QString Line(AssignmentWindow& w) {
    return w.window->findChild<QTextEdit*>("TxtPreview")->toPlainText();
  }
  static QString Note(AssignmentWindow& w) {
    return w.window->findChild<QLabel*>("LblPreviewNote")->text();
  }
  // The characters of the line shown with the marked background.
  static QString Marked(AssignmentWindow& w) {
    QTextDocument* document = w.window->findChild<QTextEdit*>("TxtPreview")->document();
    QString marked;
    for (int i = 0; i < document->characterCount() - 1; ++i) {
      QTextCursor cursor(document);
      cursor.setPosition(i);
      cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
      if (cursor.charFormat().background().color() == PreviewPanel::missingColor()) {
        marked += cursor.selectedText();
      } else if (!marked.endsWith('|')) {
        marked += '|';
      }
    }
    return marked;
  }

 private slots:
  void followsEveryCommand() {
    AssignmentWindow w(Sjis("東京,\"a, b\",x\r\n大阪\r\n"));
    QCOMPARE(Line(w), QString("\"東京\",\"a, b\",\"x\""));
    QCOMPARE(Note(w), QString());

    // Add an item before item 2, assign column 3 to it, remove item 1.
    w.ClickEntry("List1", 1);
    w.Click("CmdNewItemButton");
    QCOMPARE(Line(w), QString("\"東京\",\"\",\"a, b\",\"x\""));
    w.ClickEntry("List1", 2);  // deselects the old item 2
    w.ClickEntry("List1", 1);
    w.ClickEntry("List2", 2);
    w.Click("CmdSelectButton");
    QCOMPARE(Line(w), QString("\"東京\",\"x\",\"a, b\",\"x\""));
    w.ClickEntry("List1", 0);
    w.Click("CmdDeleteButton");
    QCOMPARE(Line(w), QString("\"x\",\"a, b\",\"x\""));

    // Record 2 has one field: column 2 is the empty one after it, column 3
    // (items 1 and 3) is missing and marked.
    w.Scroll()->setValue(2);
    QCOMPARE(Line(w), QString("\"\",\"\",\"\""));
    QCOMPARE(Marked(w), QString("\"\"|\"\""));
    QCOMPARE(Note(w), QString("このレコードには 3 列目がありません（空の値になります）"));
  }

  void marksOnlyTheShortValues() {
    AssignmentWindow w("a,b,c\r\nd\r\n");
    w.Scroll()->setValue(2);
    QCOMPARE(Line(w), QString("\"d\",\"\",\"\""));
    QCOMPARE(Marked(w), QString("|\"\""));
    QCOMPARE(Note(w), QString("このレコードには 3 列目がありません（空の値になります）"));
    w.Scroll()->setValue(1);
    QCOMPARE(Marked(w), QString("|"));
    QCOMPARE(Note(w), QString());
  }

  void tabRecordsAndAnItemWithoutSource() {
    AssignmentWindow w("a\tb\r\n", kTabMode);
    w.ClickEntry("List1", 2);  // the end marker
    w.Click("CmdNewItemButton");
    QCOMPARE(Line(w), QString("\"a\",\"b\",\"\""));
    QCOMPARE(Note(w), QString());  // an item without source is empty by choice
  }

  void followsTheItemNameEditor() {
    AssignmentWindow w("a,b\r\n");
    w.ClickEntry("List1", 0);
    w.Click("CmdDeleteButton");
    QCOMPARE(Line(w), QString("\"b\""));
    // Confirming the editor gives row 1 column 1 again.
    QTimer::singleShot(0, [] {
      auto* editor = QApplication::activeModalWidget();
      QTest::mouseClick(editor->findChild<QPushButton*>("CmdOKButton"), Qt::LeftButton);
    });
    w.Click("CmdPatternSetButton");
    QCOMPARE(Line(w), QString("\"a\""));
  }

  void sitsBelowTheDesignsControls() {
    AssignmentWindow w("a\r\n");
    auto* panel = w.window->findChild<Panel3D*>("PnlPreview");
    QVERIFY(panel != nullptr);
    QPushButton* lowest = w.Button("CmdNewItemButton");
    QVERIFY(panel->geometry().top() >= lowest->mapTo(w.window, QPoint(0, lowest->height())).y());
    QVERIFY(w.window->rect().contains(panel->geometry()));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::PreviewPanelTest)
#include "preview_panel_test.moc"
