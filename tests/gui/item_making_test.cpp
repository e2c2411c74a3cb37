// The making of an item in the field assignment window: 氏名 built from 姓
// and 名 with a full-width space, a postal code cleaned, both shown in the
// preview, undone and redone one step each, kept with a registered format,
// loaded again and written; mirn-convert --format writes the same bytes.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QtTest>

#include "dialogs/frm_making.h"
#include "tests/support/assignment_window.h"
#include "tests/support/command_run.h"
#include "tests/support/modal_steps.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::Child;
using mirn::testing::CommitText;
using mirn::testing::DoubleClickAt;
using mirn::testing::ReadBytes;
using mirn::testing::Sjis;
using mirn::testing::Texts;

namespace mirn {

namespace {

// 姓, 名, 郵便番号
const std::string kSource =
    Sjis("山田,太郎,〒1234567\r\n佐藤,花子,１２３ー４５６７\r\n鈴木,,〒12345\r\n");
const std::string kWritten =
    Sjis("\"山田　太郎\",\"123-4567\"\r\n\"佐藤　花子\",\"123-4567\"\r\n\"鈴木\",\"〒12345\"\r\n");

QString Preview(AssignmentWindow& w) {
  return Child<QTextEdit>(w.window, "TxtPreview")->toPlainText();
}

}  // namespace

class ItemMakingTest : public QObject {
  Q_OBJECT

 private slots:
  void aJoinedNameKeptWithTheFormatWritesAsTheBatchCommandDoes() {
    AssignmentWindow w(kSource);
    // 書式(&P): item 1 is named 氏名; item 2 goes, item 3 (the postal code) stays.
    QVERIFY(w.WithDialog("CmdPatternSetButton", [](QWidget* editor) {
      auto* name = Child<QLineEdit>(editor, "txtItemName_1");
      name->clear();
      CommitText(name, QString::fromUtf8("氏名"));
      AssignmentWindow::Press(editor, "CmdOKButton");
    }));
    w.ClickEntry("List1", 1);
    w.Click("CmdDeleteButton");
    const QStringList plain = Texts(w.List("List1"));
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田\",\"〒1234567\""));

    // 作り方(&M) on 氏名: column 2 joined after column 1, by a full-width space.
    w.ClickEntry("List1", 0);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8("項目の作り方"));
      auto* columns = Child<QLineEdit>(dialog, "TxtColumns");
      QCOMPARE(columns->text(), QString("1"));
      columns->setFocus();
      columns->end(false);
      QTest::keyClicks(columns, "+2");
      QCOMPARE(Child<QComboBox>(dialog, "CmbSeparator")->currentText(),
               QString::fromUtf8("全角スペース"));
      QCOMPARE(Child<QLabel>(dialog, "LblResult")->text(), QString::fromUtf8("結果: 山田　太郎"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    const QStringList joined = Texts(w.List("List1"));
    QCOMPARE(joined, plain);  // the item's text keeps its first column
    QCOMPARE(w.List("List1")->item(0)->toolTip(), QString::fromUtf8("列 1+2 (区切り: 全角スペース)"));
    QCOMPARE(w.List("List1")->item(1)->toolTip(), QString());
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田　太郎\",\"〒1234567\""));

    // The context menu of the postal-code item: the postal step.
    QListWidget* list1 = w.List("List1");
    const QPoint at = list1->visualItemRect(list1->item(1)).center();
    QTimer::singleShot(0, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_M);
    });
    testing::ModalSteps steps({[](QWidget* dialog) {
      QCOMPARE(Child<QLineEdit>(dialog, "TxtColumns")->text(), QString("3"));
      QTest::mouseClick(Child<QCheckBox>(dialog, "ChkPostal"), Qt::LeftButton, {}, QPoint(4, 4));
      QCOMPARE(Child<QLabel>(dialog, "LblResult")->text(), QString::fromUtf8("結果: 123-4567"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }});
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list1->viewport(), &event);
    QVERIFY(steps.Done());
    QVERIFY(!steps.Stuck());
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田　太郎\",\"123-4567\""));

    // One undo step each, and back again.
    w.Click("CmdUndoButton");
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田　太郎\",\"〒1234567\""));
    w.Click("CmdUndoButton");
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田\",\"〒1234567\""));
    w.Click("CmdRedoButton");
    w.Click("CmdRedoButton");
    QCOMPARE(Preview(w), QString::fromUtf8("\"山田　太郎\",\"123-4567\""));

    // 登録(&W) as 住所録.
    QVERIFY(w.WithDialog("CmdWriteButton", [](QWidget* dialog) {
      CommitText(dialog->findChild<QLineEdit*>("CmboPatternEdit"), QString::fromUtf8("住所録"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    const std::string ini = ReadBytes(w.program_dir.File("Mirn.ini"));
    QCOMPARE(ini, "[Mirn]\r\ntitles=0408" "00" + Sjis("住所録") + "\r\n00=" + Sjis("氏名") +
                      "      01" + Sjis("項目03") + "    03\r\n[Mirn.Items]\r\n00=" + Sjis("住所録") +
                      ";+2=\x81\x40;:postal\r\n");
    QVERIFY(w.desktop.messages.empty());

    // A new window on the same settings: 読込(&R) of 住所録, then 確定.
    AssignmentWindow again(kSource, kCommaMode, ini);
    QCOMPARE(Preview(again), QString::fromUtf8("\"山田\",\"太郎\",\"〒1234567\""));
    QVERIFY(again.WithDialog("CmdReadButton", [](QWidget* dialog) {
      auto* names = dialog->findChild<QListWidget*>("CmboPatternList");
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        names->visualItemRect(names->item(0)).center());
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    QCOMPARE(Texts(again.List("List1")), joined);
    QCOMPARE(Preview(again), QString::fromUtf8("\"山田　太郎\",\"123-4567\""));
    // The third record cannot be made a postal code: the check says so first.
    again.desktop.answers.push_back(MessageAnswer::kOk);
    again.Click("CmdOkButton");
    QCOMPARE(again.desktop.MessageTexts().size(), std::size_t{1});
    QVERIFY(again.desktop.MessageTexts().front().find("郵便番号 (123-4567) にならない値: 1") !=
            std::string::npos);
    QCOMPARE(ReadBytes(again.data.DstFileName), kWritten);

    // The batch command with --format gives the same bytes.
    const std::string source = again.program_dir.Write("meibo.csv", kSource);
    const std::string dest = again.program_dir.File("batch.mrs");
    const testing::CommandRun run = testing::RunCommand(
        {"--format", "住所録", "--settings", again.program_dir.File("Mirn.ini"), source, dest});
    QCOMPARE(run.status, 0);
    QCOMPARE(ReadBytes(dest), kWritten);
  }

  void aSeparatorOfTheUsersTypedThroughTheInputMethod() {
    AssignmentWindow w(Sjis("a,b\r\n"));
    w.ClickEntry("List1", 1);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      auto* columns = Child<QLineEdit>(dialog, "TxtColumns");
      QCOMPARE(columns->text(), QString("2"));
      // A double-click on field 1 adds it after column 2.
      auto* fields = Child<QListWidget>(dialog, "LstFields");
      DoubleClickAt(fields->viewport(), fields->visualItemRect(fields->item(0)).center());
      QCOMPARE(columns->text(), QString("2+1"));
      auto* join = Child<QComboBox>(dialog, "CmbSeparator");
      auto* text = Child<QLineEdit>(dialog, "TxtSeparator");
      QVERIFY(!text->isEnabled());
      join->setFocus();
      QTest::keyClick(join, Qt::Key_End);  // 文字を指定
      QCOMPARE(join->currentText(), QString::fromUtf8("文字を指定"));
      QVERIFY(text->isEnabled());
      CommitText(text, QString::fromUtf8("・"));
      QCOMPARE(Child<QLabel>(dialog, "LblResult")->text(), QString::fromUtf8("結果: b・a"));
      CommitText(text, QString::fromUtf8("😀"));  // no CP932 form: OK cannot take it
      QVERIFY(!Child<QPushButton>(dialog, "CmdOKButton")->isEnabled());
      // A line break, pasted or from the input method, would break each
      // record into two lines.
      for (const char* broken : {"-\n-", "\r", "-\r\n"}) {
        text->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(broken));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        CommitText(text, QString::fromUtf8(broken));
        QVERIFY(text->text().contains('\n') || text->text().contains('\r'));
        QVERIFY(!Child<QPushButton>(dialog, "CmdOKButton")->isEnabled());
        QCOMPARE(Child<QLabel>(dialog, "LblError")->text(),
                 QString::fromUtf8("区切りに改行は使えません。"));
      }
      text->clear();
      CommitText(text, QString::fromUtf8("・"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    QCOMPARE(Child<QTextEdit>(w.window, "TxtPreview")->toPlainText(),
             QString::fromUtf8("\"a\",\"b・a\""));
    QCOMPARE(w.List("List1")->item(1)->toolTip(), QString::fromUtf8("列 2+1 (区切り: 「・」)"));
  }

  void cancelAndWrongColumnsChangeNothing() {
    AssignmentWindow w("a,b\r\n");
    const QStringList before = Texts(w.List("List1"));
    w.ClickEntry("List1", 0);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      auto* columns = Child<QLineEdit>(dialog, "TxtColumns");
      columns->selectAll();
      QTest::keyClicks(columns, "1+x");
      QVERIFY(!Child<QPushButton>(dialog, "CmdOKButton")->isEnabled());
      QVERIFY(!Child<QLabel>(dialog, "LblError")->text().isEmpty());
      AssignmentWindow::Press(dialog, "CmdCancelButton");
    }));
    QCOMPARE(Texts(w.List("List1")), before);
    QVERIFY(!w.Button("CmdUndoButton")->isEnabled());  // no step
    QVERIFY(w.data.Recipes.empty());
    // Without a selected item, and on the end marker, the button opens nothing.
    w.ClickEntry("List1", 0);
    QVERIFY(!w.WithDialog("CmdMakingButton", [](QWidget*) {}));
    w.ClickEntry("List1", 2);
    QVERIFY(!w.WithDialog("CmdMakingButton", [](QWidget*) {}));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::ItemMakingTest)
#include "item_making_test.moc"
