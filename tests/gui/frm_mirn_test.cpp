// The field assignment window: its layout, the opening lists, browsing, and
// the buttons that edit the assignment and write the destination file.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "widgets/cp932_text.h"
#include "widgets/panel3d.h"
#include "assign/frm_mirn.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "core/text/fixed_texts.h"
#include "tests/support/widget_actions.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;  // the fakes and the widget actions

namespace {

// Numbers records from 1, as the scroll bar does, so a counter showing record 11 goes with the
// fields r11 and x11. Records(2) gives "r1,x1\r\nr2,x2\r\n".
std::string Records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += "r" + std::to_string(i) + ",x" + std::to_string(i) + "\r\n";
  }
  return bytes;
}

}  // namespace

// QtTest runs each private slot as a test, once per data row where a matching _data slot exists. A
// test calls Open, drives the window by the object names of its controls, and then checks the
// widgets, the written file, or what desktop_ recorded. The window works on data_ and desktop_
// themselves, so a test can change data_ after Open and the next click sees it.
class FrmMirnTest : public QObject {
  Q_OBJECT

  SharedData data_;
  // Stands in for message boxes and help. Messages are recorded instead of shown, and the replies
  // come from its answers list, so a click that asks a question doesn't block the test.
  RecordingDesktop desktop_;
  // A QPointer turns null when the window is destroyed, which lets a test see the window go away
  // by itself and makes the delete in cleanup harmless afterwards.
  QPointer<FrmMirn> window_;
  std::unique_ptr<ScratchDir> program_dir_;  // where the settings file goes

  // Builds a window over fresh state. Meant for one call per test: cleanup deletes only the window
  // that window_ points to at the end. The file names are just text here, since the records come
  // from `source` and no source file is read.
  FrmMirn* Open(const std::string& source, ConvMode mode = kCommaMode) {
    data_ = SharedData();
    data_.ConvMode = mode;
    data_.SrcFileName = "MEIBO.CSV";
    data_.DstFileName = "MEIBO.mrs";
    data_.SrcLines = SourceLines::FromBytes(source);
    // The directory has to exist before the window is built, because opening a window creates the
    // settings file in AppDir. A new directory per test also means that no stored formats carry
    // over.
    program_dir_ = std::make_unique<ScratchDir>();
    data_.AppDir = program_dir_->path().string();
    desktop_ = RecordingDesktop();
    window_ = new FrmMirn(data_, desktop_);
    window_->show();
    return window_;
  }
  // This and the lookups below return null for a name that no child carries, and the helpers use
  // the result unchecked, so a renamed control shows up as a crash rather than a failed
  // comparison.
  QListWidget* List(const char* name) { return window_->findChild<QListWidget*>(name); }
  QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }
  QScrollBar* Scroll() { return window_->findChild<QScrollBar*>("HScroll1"); }
  QString Counter() { return window_->findChild<QLabel*>("LblRecCnt")->text(); }
  void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
  // In List1 a click toggles the row, since the list is multi-selection: clicking a selected row
  // deselects it, and rows selected earlier stay selected. List2 is single-selection, so there a
  // click moves the choice.
  void ClickEntry(const char* list, int row) { ClickRow(List(list), row); }

 private slots:
  // QtTest calls this after every test and every data row, also after a failed one. Deleting a
  // null pointer does nothing, so a window that already closed itself needs no special case.
  void cleanup() { delete window_; }

  // The counter keeps its text and shows every digit up to 9,999,999
  // records, on the first record and on the last.
  void theRecordCounterShowsEveryDigit_data() {
    // Both numbers are padded to four places, and a longer one takes the room it needs: 25 gives "
    // 25", while 200000 is written in full beside a first number still padded as "   1".
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("25") << 25 << "No.   1/  25" << "No.  25/  25";
    QTest::newRow("9999") << 9999 << "No.   1/9999" << "No.9999/9999";
    QTest::newRow("200000") << 200000 << "No.   1/200000" << "No.200000/200000";
    QTest::newRow("9999999") << 9999999 << "No.   1/9999999" << "No.9999999/9999999";
  }
  void theRecordCounterShowsEveryDigit() {
    QFETCH(int, records);
    QFETCH(QString, first);
    QFETCH(QString, last);
    std::string source;
    // Each record "a\r\n" is three bytes, so the largest row needs 29,999,997 bytes. Reserving
    // them up front avoids repeated copying while the string grows.
    source.reserve(static_cast<std::size_t>(records) * 3);
    for (int i = 0; i < records; ++i) source += "a\r\n";
    Open(source);
    auto* label = window_->findChild<QLabel*>("LblRecCnt");
    // Two conditions are needed. The text must fit the label, and the label must lie inside its
    // parent, because a label widened past the parent's edge would have room for the text and
    // still be cut off on screen.
    const auto shown_whole = [label] {
      const QRect inside = label->parentWidget()->contentsRect();
      return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width() &&
             inside.contains(label->geometry());
    };
    QCOMPARE(Counter(), first);
    QVERIFY2(shown_whole(), qPrintable(Counter()));
    Scroll()->setFocus();
    // End takes the scroll bar to its maximum, the last record, where both numbers have their full
    // number of digits and the text is at its widest.
    QTest::keyClick(Scroll(), Qt::Key_End);
    QCOMPARE(Counter(), last);
    QVERIFY2(shown_whole(), qPrintable(Counter()));
    if (records <= 9999) {
      // While the design's label holds it, the counter keeps its place and font.
      QCOMPARE(label->geometry(), TwipsRect(120, 60, 1155, 255));
      QCOMPARE(label->font().pixelSize(), MsGothic(9).pixelSize());
    }
  }

  // A long path keeps its end, the file name, in view; the whole path is the tooltip.
  void longPathsShowTheirEnd() {
    const std::string dir = "/home/user/documents/addresses/2024/customers/tokyo/";
    Open("a\r\n");
    data_.SrcFileName = dir + "meibo.csv";
    data_.DstFileName = dir + "meibo.mrs";
    // Open sets its own short names before building its window, so the window is built a second
    // time over data_ with the long paths in place. The first one must be deleted here, since
    // window_ is about to point to the new one.
    delete window_;
    window_ = new FrmMirn(data_, desktop_);
    window_->show();
    for (const char* name : {"PnlHenkanMoto", "PnlHenkanSaki"}) {
      auto* panel = window_->findChild<Panel3D*>(name);
      auto* shown = panel->findChild<QLabel*>();
      QVERIFY(shown != nullptr);
      const QString whole = panel->caption();
      QCOMPARE(shown->toolTip(), whole);
      // The last nine characters are exactly "meibo.csv" or "meibo.mrs". Together with the leading
      // ellipsis checked next, this shows that the path was cut at the front and not at the end.
      QVERIFY2(shown->text().endsWith(whole.right(9)), qPrintable(shown->text()));
      QVERIFY2(shown->text().startsWith(QChar(0x2026)), qPrintable(shown->text()));
      QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= panel->contentsRect().width());
    }
  }

  // Tab through the destination items, the source fields and the scroll
  // bar: each shows that it has the focus, with or without a current entry.
  void theFocusShowsWhereTabLands() {
    Open("a,b\r\nc,d\r\n");
    window_->activateWindow();
    // A widget gets keyboard focus only in the active window, and activation may come some time
    // after the request, so the test waits for it before setting the focus.
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // Focus starts on List1, so the first Tab should reach List2 and the second the scroll bar,
    // matching the order of the loop below.
    List("List1")->setFocus();
    QStringList unseen;
    for (QWidget* control : {static_cast<QWidget*>(List("List2")), static_cast<QWidget*>(Scroll())}) {
      // The picture is taken just before Tab moves the focus in. If the one taken afterwards is
      // identical, the control draws nothing to show its focus. Failures are collected by name, so
      // one run reports both controls.
      const QImage before = control->grab().toImage();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (!control->hasFocus() || control->grab().toImage() == before) unseen << control->objectName();
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
  }

  // Dragged larger, the lists take the room and the controls beside and
  // below them keep to their edges; back at the design's size every control
  // is where it was.
  void aLargerWindowGrowsTheLists() {
    Open("a,b,c\r\n");
    const QStringList names = {"List1", "List2", "CmdOkButton", "CmdNewItemButton",
                               "LblRecCnt", "PnlHenkanMoto", "TxtPreview", "CmdMakingButton",
                               "LblNote"};
    QMap<QString, QRect> before;
    for (const QString& name : names) {
      QWidget* widget = window_->findChild<QWidget*>(name);
      // Positions are taken relative to the window, not to the parent. List1, for example, sits at
      // (2, 2) inside a frame, and its own geometry would not show a move of that frame.
      before[name] = QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size());
    }
    const QSize design = window_->size();
    window_->resize(design + QSize(200, 100));
    // The window system may apply a resize later, so the size is polled until it arrives.
    // Measuring at once could read the old layout.
    QTRY_COMPARE(window_->size(), design + QSize(200, 100));
    const auto place = [this](const char* name) {
      QWidget* widget = window_->findChild<QWidget*>(name);
      return QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size());
    };
    // The two lists share the extra width and each takes the whole extra height: 200 by 100 more
    // gives each list 100 by 100. List2 therefore starts 100 further right, and the column of
    // buttons moves by the full 200.
    QCOMPARE(place("List1").size(), before["List1"].size() + QSize(100, 100));
    QCOMPARE(place("List2").size(), before["List2"].size() + QSize(100, 100));
    QCOMPARE(place("List2").left(), before["List2"].left() + 100);
    QCOMPARE(place("CmdOkButton"), before["CmdOkButton"].translated(200, 0));
    // 作り方(&M) keeps to the column on the right with the other buttons.
    QCOMPARE(place("CmdMakingButton"), before["CmdMakingButton"].translated(200, 0));
    QVERIFY(place("CmdMakingButton").left() > place("List2").right());
    QCOMPARE(place("CmdNewItemButton"), before["CmdNewItemButton"].translated(100, 100));
    QCOMPARE(place("LblRecCnt").topLeft(), before["LblRecCnt"].topLeft() + QPoint(200, 0));
    QCOMPARE(place("PnlHenkanMoto").width(), before["PnlHenkanMoto"].width() + 100);
    // The preview runs along the bottom, as wide as the window.
    QCOMPARE(place("TxtPreview"),
             before["TxtPreview"].translated(0, 100).adjusted(0, 0, 200, 0));
    QCOMPARE(place("LblNote"), before["LblNote"].translated(0, 100).adjusted(0, 0, 200, 0));
    window_->resize(design);
    QTRY_COMPARE(window_->size(), design);
    // Going back must reproduce the starting places exactly, so that rounding or leftover offsets
    // from the larger size would be noticed.
    for (const QString& name : names) QCOMPARE(place(qPrintable(name)), before[name]);
  }

  void layout() {
    Open("a,b,c\r\n");
    QCOMPARE(window_->windowTitle(), QString("ファイル変換－項目割り付け"));
    // The design's 355, the preview, the heading choice, the rules and the note.
    QCOMPARE(window_->size(), QSize(620, 511));
    QCOMPARE(window_->minimumSize(), window_->size());  // larger, never smaller
    struct Place {
      const char* name;
      QRect pixels;
      const char* caption;
    };
    const Place places[] = {
        {"CmdNewItemButton", QRect(8, 324, 65, 25), "追 加(&N)"},
        {"CmdDeleteButton", QRect(76, 324, 65, 25), "削 除(&D)"},
        {"CmdFindButton", QRect(144, 324, 65, 25), "参 照(&F)"},
        {"CmdSelectButton", QRect(212, 324, 65, 25), "選 択(&S)"},
        {"CmdOkButton", QRect(556, 8, 59, 29), "確　定"},
        {"CmdCancelButton", QRect(556, 36, 59, 29), "ｷｬﾝｾﾙ"},
        {"CmdHelpButton", QRect(556, 70, 59, 29), "ﾍﾙﾌﾟ(&H)"},
        {"CmdReadButton", QRect(556, 180, 59, 27), "読込(&R)"},
        {"CmdWriteButton", QRect(556, 208, 59, 27), "登録(&W)"},
        {"CmdPatternSetButton", QRect(556, 236, 59, 27), "書式(&P)"},
    };
    for (const Place& place : places) {
      QPushButton* button = Button(place.name);
      // Checked before the button is used, so that a missing control is reported by its name
      // instead of crashing the test.
      QVERIFY2(button != nullptr, place.name);
      QCOMPARE(button->geometry(), place.pixels);
      QCOMPARE(button->text(), QString(place.caption));
      // With neither flag set, Enter pressed in another control doesn't trigger a button by
      // accident.
      QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    // The scratch directory holds no stored formats, so there is nothing to load and the button
    // starts disabled.
    QVERIFY(!Button("CmdReadButton")->isEnabled());
    QCOMPARE(List("List1")->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(List("List2")->selectionMode(), QAbstractItemView::SingleSelection);
    // The frame around the list is 257 by 289 and takes two pixels on each side, which leaves 253
    // by 285 for the list itself.
    QCOMPARE(List("List1")->geometry(), QRect(2, 2, 257 - 4, 289 - 4));
    QCOMPARE(List("List1")->font().family(), QString("IPAGothic"));
    QCOMPARE(List("List1")->font().pixelSize(), 14);

    // Focus order, from List1 on.
    const QStringList expected = {"List1", "List2", "HScroll1", "CmdNewItemButton",
                                  "CmdFindButton", "CmdSelectButton", "CmdOkButton",
                                  "CmdCancelButton", "CmdHelpButton", "CmdReadButton",
                                  "CmdWriteButton", "CmdPatternSetButton", "CmdDeleteButton"};
    QStringList order;
    QWidget* widget = List("List1");
    for (int i = 0; i < expected.size(); ++i) {
      order << widget->objectName();
      widget = widget->nextInFocusChain();
      // The chain links every widget in the window, including ones Tab passes over, so those
      // without a focus policy, disabled ones and Qt's internal "qt_" children are skipped.
      while (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled() ||
             widget->objectName().startsWith("qt_")) {
        // CmdReadButton is disabled in this test but still has its place in the order, so the
        // skipping stops at it.
        if (widget->objectName() == "CmdReadButton") break;
        widget = widget->nextInFocusChain();
      }
    }
    QCOMPARE(order, expected);
  }

  void openingListsAndFileNames() {
    Open("a,b,c\r\nd\r\n");
    // List2 has one row more than the record has fields, for items without a source, and List1
    // ends with a closing line. Row counts in the other tests include these extra rows.
    QCOMPARE(Texts(List("List2")),
             (QStringList{"[ 1] : a", "[ 2] : b", "[ 3] : c", "[--] : ///新規項目///"}));
    QCOMPARE(Texts(List("List1")),
             (QStringList{"項目01    : [ 1] : a", "項目02    : [ 2] : b", "項目03    : [ 3] : c",
                          "----End Of List---"}));
    QCOMPARE(window_->findChild<Panel3D*>("PnlHenkanMoto")->caption(), QString("MEIBO.CSV"));
    QCOMPARE(window_->findChild<Panel3D*>("PnlHenkanSaki")->caption(), QString("MEIBO.mrs"));
    QCOMPARE(Counter(), QString("No.   1/   2"));
  }

  void browsing() {
    Open(Records(25));
    QCOMPARE(Counter(), QString("No.   1/  25"));
    QCOMPARE(Scroll()->minimum(), 1);
    QCOMPARE(Scroll()->maximum(), 25);
    QCOMPARE(Scroll()->pageStep(), 10);
    ClickEntry("List1", 0);
    Click("CmdNewItemButton");  // a "--" item at the top
    // Selects an item so that the check after the scroll means something: moving to another record
    // has to clear the selection.
    ClickEntry("List1", 2);

    Scroll()->setValue(11);

    QCOMPARE(Counter(), QString("No.  11/  25"));
    QCOMPARE(Texts(List("List2")), (QStringList{"[ 1] : r11", "[ 2] : x11", "[--] : ///新規項目///"}));
    // Moving to a record also renumbers the item without source. It showed "--" when added and now
    // points to the extra row of List2, which is 3 for a record with two fields.
    QCOMPARE(Texts(List("List1")),
             (QStringList{"新規項目  : [ 3] : ///新規項目///", "項目01    : [ 1] : r11",
                          "項目02    : [ 2] : x11", "----End Of List---"}));
    QVERIFY(List("List1")->selectedItems().isEmpty());

    // The page keys move by ten records, the arrow keys by one.
    QTest::keyClick(Scroll(), Qt::Key_PageDown);
    QCOMPARE(Counter(), QString("No.  21/  25"));
    QTest::keyClick(Scroll(), Qt::Key_Right);
    QCOMPARE(Counter(), QString("No.  22/  25"));
    QTest::keyClick(Scroll(), Qt::Key_Left);
    // Two steps back from 22 give 20, across the value that PageDown had reached.
    QTest::keyClick(Scroll(), Qt::Key_Left);
    QCOMPARE(Counter(), QString("No.  20/  25"));
  }

  void aLongerRecordShowsAllItsFieldsAndKeepsTheColumns() {
    Open("a,b\r\nc,d,e,f\r\n");
    Scroll()->setValue(2);
    // Four fields and the extra row make 5, yet List1 keeps its two items, now showing c and d.
    // Extra fields in a later record don't add items. Back on the first record List2 shrinks to 2
    // + 1 = 3 rows.
    QCOMPARE(List("List2")->count(), 5);
    QCOMPARE(Texts(List("List1")), (QStringList{"項目01    : [ 1] : c", "項目02    : [ 2] : d",
                                                "----End Of List---"}));
    Scroll()->setValue(1);
    QCOMPARE(List("List2")->count(), 3);
  }

  void editingCommands() {
    Open("a,b,c\r\n");
    // Add before item 2, then assign column 3 to it, then remove item 1.
    ClickEntry("List1", 1);
    // The new item goes in before the selected one and takes row 1. The old item 2 moves to row 2
    // and stays selected, which is why it has to be clicked off before the new item is chosen.
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->item(1)->text(), QString("新規項目  : [--] : ///新規項目///"));
    ClickEntry("List1", 2);  // deselect old item 2, now at row 2
    ClickEntry("List1", 1);
    // Rows count from 0 and columns from 1, so row 2 of List2 is column 3, the field c.
    ClickEntry("List2", 2);
    Click("CmdSelectButton");
    QCOMPARE(List("List1")->item(1)->text(), QString("新規項目  : [ 3] : c"));
    ClickEntry("List1", 0);
    Click("CmdDeleteButton");
    QCOMPARE(Texts(List("List1")), (QStringList{"新規項目  : [ 3] : c", "項目02    : [ 2] : b",
                                                "項目03    : [ 3] : c", "----End Of List---"}));
    // Show the column of item 2.
    ClickEntry("List1", 1);
    Click("CmdFindButton");
    // After the deletion, row 1 of List1 holds the item for column 2, so the lookup has to land on
    // row 1 of List2.
    QCOMPARE(List("List2")->currentRow(), 1);
    QVERIFY(List("List2")->item(1)->isSelected());
    QVERIFY(desktop_.messages.empty());
  }

  void addRefusesPastTwentyOneItems() {
    std::string wide;
    for (int i = 1; i <= 25; ++i) wide += (i > 1 ? "," : "") + std::to_string(i);
    Open(wide);
    // The limit applies to adding, not to opening: 25 fields open as 25 items, and the closing
    // line makes 26 rows. The refused click must leave that count alone.
    QCOMPARE(List("List1")->count(), 26);
    ClickEntry("List1", 0);
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->count(), 26);
    QCOMPARE(desktop_.MessageTexts(), (std::vector<std::string>{"変換先項目数は２１項目までです。"}));
  }

  void confirmWritesAndAsksBeforeReplacing() {
    ScratchDir dir;
    Open("1,\"a, b\",x\r\n2,c,y\r\n");
    // Set after Open, because the window reads the destination from data_ when the button is
    // pressed. The file doesn't exist yet, so the first write asks nothing.
    data_.DstFileName = dir.File("out.mrs");
    Click("CmdOkButton");
    QCOMPARE(ReadBytes(data_.DstFileName),
             std::string("\"1\",\"a, b\",\"x\"\r\n\"2\",\"c\",\"y\"\r\n"));
    QVERIFY(desktop_.messages.empty());
    QVERIFY(window_->isVisible());

    // Dropping item 1 makes the next output differ from the file on disk; otherwise a refused and
    // an accepted overwrite would leave the same bytes.
    ClickEntry("List1", 0);
    Click("CmdDeleteButton");
    // One answer is used per question, in order: the first click is refused and must leave the
    // file as it was, the second is accepted and replaces it.
    desktop_.answers = {MessageAnswer::kCancel, MessageAnswer::kOk};
    Click("CmdOkButton");
    QCOMPARE(desktop_.MessageTexts(), (std::vector<std::string>{"上書きしますか"}));
    QCOMPARE(ReadBytes(data_.DstFileName),
             std::string("\"1\",\"a, b\",\"x\"\r\n\"2\",\"c\",\"y\"\r\n"));
    Click("CmdOkButton");
    QCOMPARE(desktop_.messages.size(), std::size_t{2});
    QCOMPARE(ReadBytes(data_.DstFileName), std::string("\"a, b\",\"x\"\r\n\"c\",\"y\"\r\n"));
    // The record shown is split again after writing.
    QCOMPARE(data_.SrcFields.ToVector(), (std::vector<std::string>{"1", "a, b", "x"}));
  }

  void cancelClosesAndDiscards() {
    Open("a\r\n");
    Click("CmdCancelButton");
    // The window isn't necessarily destroyed inside the click, so the test keeps processing events
    // until the QPointer turns null.
    QTRY_VERIFY(window_.isNull());
    QVERIFY(desktop_.messages.empty());
  }

  void helpAsksForContext4000() {
    Open("a\r\n");
    // Changed after Open on purpose, to show that the help path is put together from AppDir at the
    // time of the click, joined with a backslash.
    data_.AppDir = "/opt/mirn";
    Click("CmdHelpButton");
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].help_file, std::string("/opt/mirn\\Mirn.hlp"));
    QCOMPARE(desktop_.help[0].command, HelpCommand::kContext);
    QCOMPARE(desktop_.help[0].data, 4000u);
  }

  void patternButtonRenamesThroughTheItemNameEditor() {
    Open("a,b\r\n");
    QString opened;
    // The steps are set up before the click, because the editor is modal and the click returns
    // only once it has closed. The edit and the OK press happen inside that call.
    ModalSteps steps({[&](QWidget* editor) {
      opened = editor->objectName();
      editor->findChild<QLineEdit*>("txtItemName_2")->setText("Tel.");
      QTest::mouseClick(editor->findChild<QPushButton*>("CmdOKButton"), Qt::LeftButton);
    }});
    Click("CmdPatternSetButton");
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(opened, QString("frmItem"));
    // The shorter name is padded to the ten-column width of the list, so the columns after it stay
    // aligned.
    QCOMPARE(Texts(List("List1")), (QStringList{"項目01    : [ 1] : a", "Tel.      : [ 2] : b",
                                                "----End Of List---"}));
  }

  void aSourceWithoutRecordsOpensEmpty() {
    Open("");
    QCOMPARE(Texts(List("List2")), (QStringList{"[--] : ///新規項目///"}));
    QCOMPARE(Texts(List("List1")), (QStringList{"----End Of List---"}));
    QVERIFY(!Scroll()->isEnabled());
    // Adding works with nothing selected and no record: the new item joins the closing line, which
    // makes two rows.
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->count(), 2);
  }
};

}  // namespace mirn

// Q_OBJECT is used in a .cpp file here, so the generated .moc file has to be included after the
// class for the slots to be found and linked.
MIRN_WINDOW_TEST(mirn::FrmMirnTest)
#include "frm_mirn_test.moc"
