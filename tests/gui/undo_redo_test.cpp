// Undo and redo in the field assignment window: every command that changes
// the assignment is one step, back to the state the window opened with;
// confirming and the settings file are not undone.
#include <QLineEdit>
#include <QtTest>

#include "widgets/cp932_text.h"
#include "tests/support/assignment_window.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::ReadBytes;
using mirn::testing::Texts;

namespace mirn {

class UndoRedoTest : public QObject {
  Q_OBJECT

  // Shortcuts reach the active window, as a user's keys do.
  static void Keys(AssignmentWindow& w, QKeyCombination keys) {
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QTest::keyClick(w.List("List1"), keys.key(), keys.keyboardModifiers());
  }

 private slots:
  void everyCommandIsAStepBackToTheOpeningState() {
    // One stored format «F»: zip from column 3, tel from column 1.
    const std::string ini = "[Mirn]\r\ntitles=0403" "00F\r\n00=zip       03tel       01\r\n";
    AssignmentWindow w("a,b,c\r\nd,e,f\r\n", kCommaMode, ini);
    QVERIFY(!w.Button("CmdUndoButton")->isEnabled());
    QVERIFY(!w.Button("CmdRedoButton")->isEnabled());
    std::vector<QStringList> states{Texts(w.List("List1"))};

    w.ClickEntry("List1", 0);  // 追加 before item 1
    w.Click("CmdNewItemButton");
    states.push_back(Texts(w.List("List1")));
    w.ClickEntry("List1", 1);  // deselect item 1
    w.ClickEntry("List1", 0);  // 選択 column 2 for the new item
    w.ClickEntry("List2", 1);
    w.Click("CmdSelectButton");
    states.push_back(Texts(w.List("List1")));
    w.ClickEntry("List1", 3);  // 削除 item 3
    w.Click("CmdDeleteButton");
    states.push_back(Texts(w.List("List1")));
    QVERIFY(w.WithDialog("CmdPatternSetButton", [](QWidget* editor) {  // 書式: a rename
      editor->findChild<QLineEdit*>("txtItemName_1")->setText("Name");
      AssignmentWindow::Press(editor, "CmdOKButton");
    }));
    states.push_back(Texts(w.List("List1")));
    QVERIFY(w.WithDialog("CmdReadButton", [](QWidget* dialog) {  // 読込 of «F»
      auto* names = dialog->findChild<QListWidget*>("CmboPatternList");
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        names->visualItemRect(names->item(0)).center());
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    states.push_back(Texts(w.List("List1")));
    QCOMPARE(states.back(), (QStringList{"zip       : [ 3] : c", "tel       : [ 1] : a",
                                         "----End Of List---"}));
    for (std::size_t i = 1; i < states.size(); ++i) QVERIFY(states[i] != states[i - 1]);

    // Confirming is no step and is not undone.
    w.Click("CmdOkButton");
    const std::string written = ReadBytes(w.data.DstFileName);
    QCOMPARE(written, std::string("\"c\",\"a\"\r\n\"f\",\"d\"\r\n"));
    const std::string settings = ReadBytes(w.program_dir.File("Mirn.ini"));

    // Back with Ctrl+Z, one step a press, to the opening state.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      Keys(w, Qt::CTRL | Qt::Key_Z);
      QCOMPARE(Texts(w.List("List1")), states[i - 1]);
    }
    QVERIFY(!w.Button("CmdUndoButton")->isEnabled());
    Keys(w, Qt::CTRL | Qt::Key_Z);  // nothing more to undo
    QCOMPARE(Texts(w.List("List1")), states[0]);

    // Forward again with Ctrl+Y and Ctrl+Shift+Z by turns, and the buttons.
    for (std::size_t i = 1; i < states.size(); ++i) {
      if (i == 3) {
        w.Click("CmdRedoButton");
      } else {
        Keys(w, i % 2 ? Qt::CTRL | Qt::Key_Y : Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
      }
      QCOMPARE(Texts(w.List("List1")), states[i]);
    }
    QVERIFY(!w.Button("CmdRedoButton")->isEnabled());
    w.Click("CmdUndoButton");
    QCOMPARE(Texts(w.List("List1")), states[states.size() - 2]);
    QCOMPARE(ReadBytes(w.data.DstFileName), written);
    QCOMPARE(ReadBytes(w.program_dir.File("Mirn.ini")), settings);
  }

  void undoAfterBrowsingShowsTheRecordShown() {
    AssignmentWindow w("a,b\r\nc,d\r\n");
    w.ClickEntry("List1", 0);
    w.Click("CmdDeleteButton");
    w.Scroll()->setValue(2);
    QCOMPARE(Texts(w.List("List1")), (QStringList{"項目02    : [ 2] : d", "----End Of List---"}));
    Keys(w, Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Texts(w.List("List1")), (QStringList{"項目01    : [ 1] : c", "項目02    : [ 2] : d",
                                                  "----End Of List---"}));
    // A command that changes nothing (削除 without a selection) is no step.
    w.Click("CmdDeleteButton");
    QVERIFY(w.Button("CmdRedoButton")->isEnabled());
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::UndoRedoTest)
#include "undo_redo_test.moc"
