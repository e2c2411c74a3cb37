// The item name editor: rows, names confirmed by their byte length, the
// standard names, the typing modes with their caret and focus rules.
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "widgets/cp932_text.h"
#include "core/text/fixed_texts.h"
#include "core/items/item_texts.h"
#include "dialogs/frm_item.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/sjis.h"
#include "tests/gui/window_test.h"

using mirn::testing::RecordingDesktop;
using mirn::testing::Sjis;

namespace mirn {

// Drives a real FrmItem window with mouse and key events, then checks the item list it edits and
// the messages it asks to show. Open() rebuilds the shared data, the two lists and the dialog, so
// each test has to call it before using Row(), Click() or Indicator(). Edits stay in the row boxes
// until the OK button writes them into items_; a test that looks at the list must confirm first.
// Focus checks also depend on Open() having made the window active.
class FrmItemTest : public QObject {
  Q_OBJECT

  SharedData data_;
  // Stands in for the desktop: messages and help calls are recorded here, so no message box blocks
  // a test.
  RecordingDesktop desktop_;
  VectorTextList items_;
  VectorTextList fields_{VectorTextList::Selection::kSingle};
  // Declared last and so destroyed first, while the data and lists the dialog works on still
  // exist.
  std::unique_ptr<FrmItem> dialog_;

  // `n` destination items named "name<i>", all on column 1, over a record of
  // `fields` fields.
  FrmItem* Open(std::size_t n, std::size_t fields = 12) {
    // Starts from blank data, so a setting made by a test after an earlier Open(), such as AppDir,
    // doesn't carry over.
    data_ = SharedData();
    data_.SrcLines = SourceLines::FromBytes("x");
    fields_.Clear();
    data_.SrcFields.Clear();
    for (std::size_t k = 1; k <= fields; ++k) {
      fields_.Append(SourceItemText(k, "v" + std::to_string(k)));
      data_.SrcFields.Add("v" + std::to_string(k));
    }
    // The entry without a source follows the real fields, so the list holds fields + 1 entries:
    // Open(4, 2) gives three.
    fields_.Append(std::string(kNoSourceEntry));
    items_.Clear();
    for (std::size_t i = 1; i <= n; ++i) {
      // Every item starts on column 1 with value "v1". A row that is really rewritten therefore
      // shows by its new column, as with [ 2] : v2 in row 2.
      items_.Append(DestItemText("name" + std::to_string(i), 1, "v1"));
    }
    items_.Append(std::string(kEndMarker));
    desktop_ = RecordingDesktop();
    // The new dialog is built before the assignment destroys the previous one, so two exist for a
    // moment when a test opens twice.
    dialog_ = std::make_unique<FrmItem>(data_, desktop_, items_, fields_);
    dialog_->show();
    QApplication::setActiveWindow(dialog_.get());
    // Only warns. Tests that don't look at the focus can still pass, while hasFocus() checks would
    // fail in an inactive window.
    if (!QTest::qWaitForWindowActive(dialog_.get())) qWarning("dialog not active");
    return dialog_.get();
  }
  // Rows count from 1 and list entries from 0: Row(1) edits items_ entry 0.
  QLineEdit* Row(std::size_t i) {
    return dialog_->findChild<QLineEdit*>(QString("txtItemName_%1").arg(i));
  }
  void Click(const char* name) {
    QTest::mouseClick(dialog_->findChild<QPushButton*>(name), Qt::LeftButton);
  }
  QLabel* Indicator() { return dialog_->findChild<QLabel*>("Label3"); }

 private slots:
  // QtTest runs this after every test function and every data row, so no dialog outlives its test.
  void cleanup() { dialog_.reset(); }

  void rowsShownForTheItems() {
    Open(5);
    QCOMPARE(dialog_->windowTitle(), QString("書式"));
    for (std::size_t i = 1; i <= kItemNameRows; ++i) {
      QCOMPARE(Row(i)->isVisible(), i <= 5);
    }
    // The box numbered 0 exists but belongs to no item and must stay hidden.
    QVERIFY(!Row(0)->isVisible());
    // Names fill ten columns, so the box shows "name1" with five trailing spaces.
    QCOMPARE(Row(1)->text(), QString("name1     "));
    QCOMPARE(dialog_->findChild<QLabel*>("Label1_7")->text(), QString("項目名07"));
    // Two columns: rows 1-11 and 12-21.
    const QLabel* caption12 = dialog_->findChild<QLabel*>("Label1_12");
    const QLabel* caption2 = dialog_->findChild<QLabel*>("Label1_2");
    QCOMPARE(caption12->geometry().topLeft(), QPoint(210, 20));
    QCOMPARE(caption2->geometry().topLeft(), QPoint(12, 49));
    QCOMPARE(dialog_->findChild<QWidget*>("Panel3D2_1")->geometry(), QRect(81, 20, 121, 25));
    QCOMPARE(Row(1)->parentWidget()->objectName(), QString("Panel3D2_1"));
    // The box sits 2 pixels inside its panel on each side: 121 - 4 = 117 wide and 25 - 4 = 21
    // high.
    QCOMPARE(Row(1)->geometry(), QRect(2, 2, 117, 21));
    QCOMPARE(Indicator()->text(), QString("上書き"));
    // Overwrite mode keeps the character at the caret selected, which is why typing replaces it.
    QCOMPARE(Row(1)->selectedText(), QString("n"));
    QVERIFY(Row(1)->hasFocus());
  }

  void confirmingWithoutEditsTakesTheRowColumns() {
    Open(3);
    Click("CmdOKButton");
    // Confirming ties row i to source entry i, whatever column the item had: items 2 and 3 move
    // from column 1 to columns 2 and 3.
    QCOMPARE(items_.Texts(), (std::vector<std::string>{"name1     : [ 1] : v1",
                                                       "name2     : [ 2] : v2",
                                                       "name3     : [ 3] : v3", "----End Of List---"}));
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  }

  void namesByByteLength() {
    Open(3);
    Row(1)->setText("あいうえお");    // 10 bytes: accepted
    Row(2)->setText("あいうえおか");  // 12 bytes: refused
    Row(3)->setText("😀");            // no CP932 form: refused
    Click("CmdOKButton");
    QCOMPARE(items_.Text(0), Sjis("あいうえお: [ 1] : v1"));
    // A refused row keeps its whole old text, column included. It still reads [ 1], where an
    // accepted row 2 would read [ 2].
    QCOMPARE(items_.Text(1), std::string("name2     : [ 1] : v1"));
    QCOMPARE(items_.Text(2), std::string("name3     : [ 1] : v1"));
    QCOMPARE(desktop_.MessageTexts(),
             (std::vector<std::string>{"10ﾊﾞｲﾄより大きい項目名があります。この項目は登録しません。",
                                       "Shift-JISで表せない文字を含む項目名があります。この項目は登録しません。"}));
    // Refused names don't hold the dialog open; the accepted rows are stored and it closes.
    QVERIFY(!dialog_->isVisible());
  }

  void standardNames() {
    Open(3);
    Click("CmdDefSetButton");
    QCOMPARE(Row(21)->text(), QString("更新日"));  // hidden rows too
    Click("CmdOKButton");
    // All the boxes were filled, but only the three that have an item are written. Padding counts
    // bytes: two kanji take 4 bytes and get six spaces, five half-width kana take 5 and get five.
    QCOMPARE(items_.Texts(), (std::vector<std::string>{Sjis("ﾌﾘｶﾞﾅ     : [ 1] : v1"),
                                                       Sjis("氏名      : [ 2] : v2"),
                                                       Sjis("敬称      : [ 3] : v3"),
                                                       "----End Of List---"}));
  }

  void cancelCloseAndEscapeChangeNothing() {
    for (int way = 0; way < 3; ++way) {
      Open(2);
      const std::vector<std::string> before = items_.Texts();
      Row(1)->setText("changed");
      if (way == 0) Click("CmdCanselButton");
      if (way == 1) dialog_->close();
      if (way == 2) {
        // Escape alone must not close the dialog, so this way needs a close() of its own to
        // finish.
        QTest::keyClick(Row(1), Qt::Key_Escape);
        QVERIFY(dialog_->isVisible());
        dialog_->close();
      }
      QCOMPARE(items_.Texts(), before);
    }
  }

  void overwriteAndInsertTyping() {
    Open(1);
    Row(1)->setText("abc");
    Row(1)->setCursorPosition(1);
    // The caret stands before "b", so the typed X replaces it and the length stays 3.
    QTest::keyClicks(Row(1), "X");
    QCOMPARE(Row(1)->text(), QString("aXc"));
    Row(1)->end(false);
    QTest::keyClicks(Row(1), "YZ");
    QCOMPARE(Row(1)->text(), QString("aXcYZ"));  // at the end typing appends
    Row(1)->setCursorPosition(0);
    QTest::keyClick(Row(1), Qt::Key_Backspace);  // takes the character after the point
    QCOMPARE(Row(1)->text(), QString("XcYZ"));
    // In overwrite mode the caret is a block one average character wide; insert mode narrows it to
    // 2 pixels.
    const int block = QFontMetrics(QApplication::font()).averageCharWidth();
    QCOMPARE(dialog_->caretWidth(), block);
    QCOMPARE(Row(1)->style()->pixelMetric(QStyle::PM_TextCursorWidth), block);

    QTest::mouseClick(Indicator(), Qt::LeftButton);
    QCOMPARE(Indicator()->text(), QString("挿入"));
    QCOMPARE(dialog_->caretWidth(), 2);
    Row(1)->setCursorPosition(1);
    QTest::keyClicks(Row(1), "Q");
    QCOMPARE(Row(1)->text(), QString("XQcYZ"));
    // A second click on the indicator goes back to overwrite, so the label works as a toggle.
    QTest::mouseClick(Indicator(), Qt::LeftButton);
    QCOMPARE(Indicator()->text(), QString("上書き"));
  }

  void everyOpeningStartsInOverwriteMode() {
    Open(1);
    QTest::mouseClick(Indicator(), Qt::LeftButton);
    // The mode belongs to one dialog: the next Open() must not inherit insert mode from this one.
    QVERIFY(!dialog_->overwriteMode());
    Open(1);
    QVERIFY(dialog_->overwriteMode());
    QCOMPARE(Indicator()->text(), QString("上書き"));
  }

  void enterMovesByTheFieldCount() {
    Open(8, 12);
    Row(3)->setFocus();
    QTest::keyClick(Row(3), Qt::Key_Return);
    QVERIFY(Row(4)->hasFocus());
    Row(8)->setFocus();
    // Row 8 is below the field count of 12, so Enter aims at row 9 and does not wrap. That row is
    // hidden and cannot take the focus.
    QTest::keyClick(Row(8), Qt::Key_Return);
    QVERIFY2(Row(8)->hasFocus(), "row 9 is hidden");
    QCOMPARE(Row(8)->text(), QString("name8     "));  // Enter is not typed

    Open(11, 11);
    Row(11)->setFocus();
    // Row 11 equals the field count, so here Enter wraps to row 1.
    QTest::keyClick(Row(11), Qt::Key_Return);
    QVERIFY(Row(1)->hasFocus());
  }

  // Enter leaves the next name selected with the caret at its start, so a
  // name typed after Enter replaces the old one, in either mode; through the
  // keyboard and through the input method.
  void enterThenTypingRenamesRowAfterRow_data() {
    QTest::addColumn<bool>("insert_mode");
    QTest::newRow("overwrite") << false;
    QTest::newRow("insert") << true;
  }
  void enterThenTypingRenamesRowAfterRow() {
    QFETCH(bool, insert_mode);
    Open(3, 3);
    if (insert_mode) QTest::mouseClick(Indicator(), Qt::LeftButton);
    Row(1)->setFocus();
    QTest::keyClick(Row(1), Qt::Key_Return);
    QVERIFY(Row(2)->hasFocus());
    QCOMPARE(Row(2)->cursorPosition(), 0);
    // The kanji arrive as an input method commit, which reaches the box by another route than key
    // events; the replacement has to work there too.
    QInputMethodEvent typing;
    typing.setCommitString(QString("氏名"));
    QApplication::sendEvent(Row(2), &typing);
    QTest::keyClick(Row(2), Qt::Key_Return);
    QTest::keyClicks(Row(3), "Tel.");
    QCOMPARE(Row(2)->text(), QString("氏名"));
    QCOMPARE(Row(3)->text(), QString("Tel."));
    Click("CmdOKButton");
    QVERIFY(desktop_.messages.empty());
    QCOMPARE(items_.Text(1), Sjis("氏名      : [ 2] : v2"));
    QCOMPARE(items_.Text(2), std::string("Tel.      : [ 3] : v3"));
  }

  // Bytes that are not valid CP932 (from a hand-edited settings file) stay as
  // they are in a row the user did not edit; an edited row is taken as typed.
  void anUntouchedRowKeepsItsBytes() {
    Open(2, 2);
    // The literal is split because "a" and "b" are hex digits: written as "\x80ab", they would be
    // read as part of the escape.
    const std::string odd = std::string("\x80") + "ab" + "\xA0" + "      ";  // 10 bytes
    items_.Replace(0, DestItemText(odd, 1, "v1"));
    items_.Replace(1, DestItemText(odd, 1, "v1"));
    // The entries were replaced after Open() had built its dialog, so a second one is needed to
    // start from the odd bytes.
    dialog_ = std::make_unique<FrmItem>(data_, desktop_, items_, fields_);
    dialog_->show();
    Row(2)->setText("new");
    Click("CmdOKButton");
    QCOMPARE(items_.Text(0), odd + ": [ 1] : v1");
    QCOMPARE(items_.Text(1), std::string("new       : [ 2] : v2"));
  }

  void switchingTheModeGoesBackToTheRowLastLeft() {
    Open(5);
    // Right after opening: row 1 keeps the focus.
    QTest::mouseClick(Indicator(), Qt::LeftButton);
    QVERIFY(Row(1)->hasFocus());
    QCOMPARE(dialog_->currentRow(), std::size_t{1});

    Row(2)->setFocus();
    QTest::keyClick(Row(2), Qt::Key_Return);
    QVERIFY(Row(3)->hasFocus());
    // currentRow() gives the row last left, not the one with the focus: Enter took the focus from
    // row 2 to row 3, and it says 2.
    QCOMPARE(dialog_->currentRow(), std::size_t{2});
    // The click takes the focus from row 3 back to row 2 and records 3 as the row left, so the
    // next click returns to row 3.
    QTest::mouseClick(Indicator(), Qt::LeftButton);
    QVERIFY(Row(2)->hasFocus());
    QCOMPARE(dialog_->currentRow(), std::size_t{3});
    QTest::mouseClick(Indicator(), Qt::LeftButton);
    QVERIFY(Row(3)->hasFocus());
  }

  void aRowWithoutSourceEntryBecomesUnassigned() {
    Open(4, 2);  // three source entries for four rows
    Click("CmdOKButton");
    // Row 3 meets the entry without a source, third in the list, and takes its position as column
    // number. Row 4 has no entry at all and gets "--".
    QCOMPARE(items_.Text(2), Sjis("name3     : [ 3] : ///新規項目///"));
    QCOMPARE(items_.Text(3), Sjis("name4     : [--] : ///新規項目///"));
  }

  void help() {
    Open(1);
    // Set after Open(): the dialog reads the folder when the button is pressed, not when it is
    // built.
    data_.AppDir = "/opt/mirn";
    Click("CmdHelpButton");
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].command, HelpCommand::kContext);
    QCOMPARE(desktop_.help[0].data, 6000u);
    QCOMPARE(desktop_.help[0].help_file, std::string("/opt/mirn\\Mirn.hlp"));
  }

  void noItemsShowsNoRow() {
    Open(0);
    for (std::size_t i = 1; i <= kItemNameRows; ++i) QVERIFY(!Row(i)->isVisible());
    Click("CmdOKButton");
    // With no rows to store, confirming must leave the end marker alone in the list.
    QCOMPARE(items_.Texts(), (std::vector<std::string>{"----End Of List---"}));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::FrmItemTest)
#include "frm_item_test.moc"
