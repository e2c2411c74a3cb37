// Made items in the field assignment window as a user changes them: a column
// chosen with 選 択 makes the item that column alone, 書式(&P) says what its
// OK does and never leaves a recipe on an item whose column it changed, each
// one undo step.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QtTest>

#include "assign/heading_bar.h"
#include "tests/support/assignment_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::Child;
using mirn::testing::Sjis;

namespace mirn {

namespace {

QString Preview(AssignmentWindow& w) {
  return Child<QTextEdit>(w.window, "TxtPreview")->toPlainText();
}

QString Note(AssignmentWindow& w) { return Child<QLabel>(w.window, "LblNote")->text(); }

// Item `row` made of its own column and `more` joined after it, typed into
// the making dialog.
void JoinColumn(AssignmentWindow& w, int row, const char* more) {
  w.ClickEntry("List1", row);
  QVERIFY(w.WithDialog("CmdMakingButton", [more](QWidget* dialog) {
    auto* columns = Child<QLineEdit>(dialog, "TxtColumns");
    columns->setFocus();
    columns->end(false);
    QTest::keyClicks(columns, more);
    AssignmentWindow::Press(dialog, "CmdOKButton");
  }));
  if (w.List("List1")->item(row)->isSelected()) w.ClickEntry("List1", row);
}

}  // namespace

class MadeItemsTest : public QObject {
  Q_OBJECT

 private slots:
  void aColumnChosenForAMadeItemIsThatColumnAlone() {
    AssignmentWindow w("a,b,c,d,e,f,g\r\n");
    JoinColumn(w, 4, "+6");
    QCOMPARE(w.List("List1")->item(4)->toolTip(), QString::fromUtf8("列 5+6 (区切り: 全角スペース)"));
    QCOMPARE(Preview(w), QString::fromUtf8("\"a\",\"b\",\"c\",\"d\",\"e　f\",\"f\",\"g\""));

    // 選 択 of source [7] for 項目05.
    w.ClickEntry("List1", 4);
    w.ClickEntry("List2", 6);
    w.Click("CmdSelectButton");
    QCOMPARE(w.List("List1")->item(4)->text(), QString::fromUtf8("項目05    : [ 7] : g"));
    QCOMPARE(w.List("List1")->item(4)->toolTip(), QString());
    QCOMPARE(Preview(w), QString::fromUtf8("\"a\",\"b\",\"c\",\"d\",\"g\",\"f\",\"g\""));
    QCOMPARE(Note(w), QString::fromUtf8("項目05 は列 7 だけになりました (つないだ列と整形は外しました)"));
    QVERIFY(w.data.Recipes.empty());

    // The file holds what the line shows.
    w.Click("CmdOkButton");
    QCOMPARE(testing::ReadBytes(w.data.DstFileName),
             std::string("\"a\",\"b\",\"c\",\"d\",\"g\",\"f\",\"g\"\r\n"));

    // One step back gives the made item again, its note gone.
    w.Click("CmdUndoButton");
    QCOMPARE(w.List("List1")->item(4)->toolTip(), QString::fromUtf8("列 5+6 (区切り: 全角スペース)"));
    QCOMPARE(Preview(w), QString::fromUtf8("\"a\",\"b\",\"c\",\"d\",\"e　f\",\"f\",\"g\""));
    QCOMPARE(Note(w), QString());
  }

  // After an item is deleted, 書式(&P) OK moves the phone item to column 3:
  // the dialog says so first, the window lists it, the phone step goes, and
  // the whole OK is one step.
  void theItemNameEditorSaysWhichColumnsItsOkChanges() {
    AssignmentWindow w("a,b,c,090-1234-5678\r\n");
    w.ClickEntry("List1", 3);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      QTest::mouseClick(Child<QCheckBox>(dialog, "ChkPhone"), Qt::LeftButton, {}, QPoint(4, 4));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    if (w.List("List1")->item(3)->isSelected()) w.ClickEntry("List1", 3);
    w.ClickEntry("List1", 2);
    w.Click("CmdDeleteButton");
    const QStringList before = testing::Texts(w.List("List1"));
    QCOMPARE(before[2], QString::fromUtf8("項目04    : [ 4] : 090-1234-5678"));
    QCOMPARE(w.List("List1")->item(2)->toolTip(), QString("phone"));

    QVERIFY(w.WithDialog("CmdPatternSetButton", [](QWidget* editor) {
      QCOMPARE(Child<QLabel>(editor, "LblOkNote")->text(),
               QString::fromUtf8("OK で、名前を入れた項目 n は列 n を取ります。"
                                 "列が変わり、つないだ列と整形が外れる項目: 項目04 (4→3)"));
      auto* name = Child<QLineEdit>(editor, "txtItemName_3");
      name->clear();
      testing::CommitText(name, QString::fromUtf8("電話"));
      AssignmentWindow::Press(editor, "CmdOKButton");
    }));
    QCOMPARE(w.List("List1")->item(2)->text(), QString::fromUtf8("電話      : [ 3] : c"));
    QCOMPARE(w.List("List1")->item(2)->toolTip(), QString());
    QVERIFY(w.data.Recipes.empty());
    QCOMPARE(Note(w), QString::fromUtf8(
                          "書式: 列が変わった項目: 電話 (4→3) (つないだ列と整形を外しました: 電話)"));
    QVERIFY(w.desktop.messages.empty());  // a note, not a box

    // One step back: the old name, column and phone step together.
    w.Click("CmdUndoButton");
    QCOMPARE(testing::Texts(w.List("List1")), before);
    QCOMPARE(w.List("List1")->item(2)->toolTip(), QString("phone"));
    QCOMPARE(Preview(w), QString::fromUtf8("\"a\",\"b\",\"090-1234-5678\""));

    // Nothing to move: the dialog says that too.
    AssignmentWindow plain("a,b\r\n");
    QVERIFY(plain.WithDialog("CmdPatternSetButton", [](QWidget* editor) {
      QCOMPARE(Child<QLabel>(editor, "LblOkNote")->text(),
               QString::fromUtf8("OK で、名前を入れた項目 n は列 n を取ります。列の変わる項目はありません。"));
      AssignmentWindow::Press(editor, "CmdOKButton");
    }));
    QCOMPARE(Note(plain), QString());
  }

  // 〒123-4567 and １２３４５６７ made 1234567 in the making dialog; the
  // check before writing names a value that cannot be.
  void aPostalCodeMadeSevenDigits() {
    AssignmentWindow w(Sjis("〒123-4567\r\n１２３４５６７\r\n〒12345\r\n"));
    w.ClickEntry("List1", 0);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      auto* box = Child<QCheckBox>(dialog, "ChkPostal7");
      QCOMPARE(box->text(), QString::fromUtf8("郵便番号を７桁の数字に 1234567 (&7)"));
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
      QVERIFY(box->isChecked());
      QCOMPARE(Child<QLabel>(dialog, "LblResult")->text(), QString::fromUtf8("結果: 1234567"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    QCOMPARE(w.List("List1")->item(0)->toolTip(), QString("postal7"));
    QCOMPARE(Preview(w), QString("\"1234567\""));
    w.desktop.answers.push_back(MessageAnswer::kOk);  // 続行 after the check
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.MessageTexts().size(), std::size_t{1});
    QVERIFY(w.desktop.MessageTexts().front().find("郵便番号 (1234567) にならない値: 1") !=
            std::string::npos);
    QCOMPARE(testing::ReadBytes(w.data.DstFileName),
             Sjis("\"1234567\"\r\n\"1234567\"\r\n\"〒12345\"\r\n"));
  }

  // Return in the dialog's column list adds the column there and leaves the
  // dialog open; OK is pressed by the user.
  void returnInTheColumnListAddsTheColumnOnly() {
    AssignmentWindow w("a,b,c\r\n");
    w.ClickEntry("List1", 0);
    QVERIFY(w.WithDialog("CmdMakingButton", [](QWidget* dialog) {
      auto* fields = Child<QListWidget>(dialog, "LstFields");
      fields->setFocus();
      fields->setCurrentRow(2);
      QTest::keyClick(fields, Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(Child<QLineEdit>(dialog, "TxtColumns")->text(), QString("1+3"));
      QTest::keyClick(fields, Qt::Key_Up);
      QTest::keyClick(fields, Qt::Key_Enter);
      QVERIFY(dialog->isVisible());
      QCOMPARE(Child<QLineEdit>(dialog, "TxtColumns")->text(), QString("1+3+2"));
      AssignmentWindow::Press(dialog, "CmdOKButton");
    }));
    QCOMPARE(w.List("List1")->item(0)->toolTip(), QString::fromUtf8("列 1+3+2 (区切り: 全角スペース)"));
  }

  // The heading hint speaks both ways: record 1 taken as headings while it
  // holds a phone number and a postal code is warned of too.
  void theHeadingHintWarnsOfDataTakenAsHeadings_data() {
    QTest::addColumn<QString>("first_record");
    QTest::addColumn<QString>("note");
    QTest::newRow("data") << "03-1234-5678,123-4567,山田"
                          << QString::fromUtf8(kLooksLikeDataNote);
    QTest::newRow("headings") << "電話,郵便番号,名前" << QString::fromUtf8(kHeadingTakenNote);
  }
  void theHeadingHintWarnsOfDataTakenAsHeadings() {
    QFETCH(QString, first_record);
    QFETCH(QString, note);
    AssignmentWindow w(Sjis(first_record.toStdString() + "\r\n06-1111-2222,765-4321,佐藤\r\n"));
    testing::KeepStateIn(w.program_dir);  // the choice is remembered there
    auto* heading = Child<QCheckBox>(w.window, "ChkHeading");
    QVERIFY(!heading->isChecked());
    QTest::mouseClick(heading, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(heading->isChecked());
    QCOMPARE(Child<QLabel>(w.window, "LblHeadingNote")->text(), note);
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::MadeItemsTest)
#include "made_items_test.moc"
