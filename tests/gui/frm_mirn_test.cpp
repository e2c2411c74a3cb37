// The field assignment window: its layout, the opening lists, browsing, and
// the buttons that edit the assignment and write the destination file.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "widgets/cp932_text.h"
#include "widgets/panel3d.h"
#include "assign/frm_mirn.h"
#include "core/fixed_texts.h"
#include "tests/support/widget_actions.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"

using mirn::testing::ReadBytes;
using mirn::testing::RecordingDesktop;
using mirn::testing::ScratchDir;
using mirn::testing::Sjis;
using mirn::testing::Texts;

namespace mirn {
namespace {

std::string Records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += "r" + std::to_string(i) + ",x" + std::to_string(i) + "\r\n";
  }
  return bytes;
}

}  // namespace

class FrmMirnTest : public QObject {
  Q_OBJECT

  SharedData data_;
  RecordingDesktop desktop_;
  QPointer<FrmMirn> window_;
  std::unique_ptr<ScratchDir> program_dir_;  // where the settings file goes

  FrmMirn* Open(const std::string& source, int mode = kCommaMode) {
    data_ = SharedData();
    data_.ConvMode = mode;
    data_.SrcFileName = "MEIBO.CSV";
    data_.DstFileName = "MEIBO.mrs";
    data_.SrcLines = SourceLines::FromBytes(source);
    program_dir_ = std::make_unique<ScratchDir>();
    data_.AppDir = program_dir_->path().string();
    desktop_ = RecordingDesktop();
    window_ = new FrmMirn(data_, desktop_);
    window_->show();
    return window_;
  }
  QListWidget* List(const char* name) { return window_->findChild<QListWidget*>(name); }
  QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }
  QScrollBar* Scroll() { return window_->findChild<QScrollBar*>("HScroll1"); }
  QString Counter() { return window_->findChild<QLabel*>("LblRecCnt")->text(); }
  void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
  void ClickEntry(const char* list, int row) {
    QListWidget* widget = List(list);
    widget->scrollToItem(widget->item(row));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(widget->item(row)).center());
  }

 private slots:
  void cleanup() { delete window_; }

  void layout() {
    Open("a,b,c\r\n");
    QCOMPARE(window_->windowTitle(), QString("ファイル変換－項目割り付け"));
    QCOMPARE(window_->size(), QSize(620, 419));  // the design's 355 and the preview
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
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
      QVERIFY2(button != nullptr, place.name);
      QCOMPARE(button->geometry(), place.pixels);
      QCOMPARE(button->text(), QString(place.caption));
      QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QVERIFY(!Button("CmdReadButton")->isEnabled());
    QCOMPARE(List("List1")->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(List("List2")->selectionMode(), QAbstractItemView::SingleSelection);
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
      while (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled() ||
             widget->objectName().startsWith("qt_")) {
        if (widget->objectName() == "CmdReadButton") break;
        widget = widget->nextInFocusChain();
      }
    }
    QCOMPARE(order, expected);
  }

  void openingListsAndFileNames() {
    Open("a,b,c\r\nd\r\n");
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
    ClickEntry("List1", 2);

    Scroll()->setValue(11);

    QCOMPARE(Counter(), QString("No.  11/  25"));
    QCOMPARE(Texts(List("List2")), (QStringList{"[ 1] : r11", "[ 2] : x11", "[--] : ///新規項目///"}));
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
    QTest::keyClick(Scroll(), Qt::Key_Left);
    QCOMPARE(Counter(), QString("No.  20/  25"));
  }

  void aLongerRecordShowsAllItsFieldsAndKeepsTheColumns() {
    Open("a,b\r\nc,d,e,f\r\n");
    Scroll()->setValue(2);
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
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->item(1)->text(), QString("新規項目  : [--] : ///新規項目///"));
    ClickEntry("List1", 2);  // deselect old item 2, now at row 2
    ClickEntry("List1", 1);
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
    QCOMPARE(List("List2")->currentRow(), 1);
    QVERIFY(List("List2")->item(1)->isSelected());
    QVERIFY(desktop_.messages.empty());
  }

  void addRefusesPastTwentyOneItems() {
    std::string wide;
    for (int i = 1; i <= 25; ++i) wide += (i > 1 ? "," : "") + std::to_string(i);
    Open(wide);
    QCOMPARE(List("List1")->count(), 26);
    ClickEntry("List1", 0);
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->count(), 26);
    QCOMPARE(desktop_.MessageTexts(), (std::vector<std::string>{"変換先項目数は２１項目までです。"}));
  }

  void confirmWritesAndAsksBeforeReplacing() {
    ScratchDir dir;
    Open("1,\"a, b\",x\r\n2,c,y\r\n");
    data_.DstFileName = dir.File("out.mrs");
    Click("CmdOkButton");
    QCOMPARE(ReadBytes(data_.DstFileName),
             std::string("\"1\",\"a, b\",\"x\"\r\n\"2\",\"c\",\"y\"\r\n"));
    QVERIFY(desktop_.messages.empty());
    QVERIFY(window_->isVisible());

    ClickEntry("List1", 0);
    Click("CmdDeleteButton");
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
    QTRY_VERIFY(window_.isNull());
    QVERIFY(desktop_.messages.empty());
  }

  void helpAsksForContext4000() {
    Open("a\r\n");
    data_.AppDir = "/opt/mirn";
    Click("CmdHelpButton");
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].help_file, std::string("/opt/mirn\\Mirn.hlp"));
    QCOMPARE(desktop_.help[0].command, HelpCommand::kContext);
    QCOMPARE(desktop_.help[0].data, 4000u);
  }

  void patternButtonRenamesThroughTheItemNameEditor() {
    Open("a,b\r\n");
    QTimer::singleShot(0, [] {
      auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(editor != nullptr);
      QCOMPARE(editor->objectName(), QString("frmItem"));
      editor->findChild<QLineEdit*>("txtItemName_2")->setText("Tel.");
      QTest::mouseClick(editor->findChild<QPushButton*>("CmdOKButton"), Qt::LeftButton);
    });
    Click("CmdPatternSetButton");
    QCOMPARE(Texts(List("List1")), (QStringList{"項目01    : [ 1] : a", "Tel.      : [ 2] : b",
                                                "----End Of List---"}));
  }

  void aSourceWithoutRecordsOpensEmpty() {
    Open("");
    QCOMPARE(Texts(List("List2")), (QStringList{"[--] : ///新規項目///"}));
    QCOMPARE(Texts(List("List1")), (QStringList{"----End Of List---"}));
    QVERIFY(!Scroll()->isEnabled());
    Click("CmdNewItemButton");
    QCOMPARE(List("List1")->count(), 2);
  }
};

}  // namespace mirn

QTEST_MAIN(mirn::FrmMirnTest)
#include "frm_mirn_test.moc"
