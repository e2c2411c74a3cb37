// A whole conversion as a user runs it, from the main window's menu to the
// written file: choose the source and the destination in the file chooser,
// browse, add, assign and remove items, confirm over an existing file, keep
// the assignment as a named format and convert again with it. Both modes, on
// the sample address lists; the expected files were made by a separate
// implementation of the comma and TAB rules.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "app/mirn_wnd.h"
#include "assign/frm_mirn.h"
#include "tests/support/byte_difference.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/support/window_folder.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;  // the fakes and the widget actions

class ConversionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  RecordingDesktop desktop_;

  static void Press(QWidget* window, const char* button) {
    QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
  }
  static void TypeName(QWidget* chooser, const char* name) {
    auto* box = Child<QLineEdit>(chooser, "txtFileName");
    box->selectAll();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
  }

 private slots:
  void init() {
    EnterWindowFolder(scratch_, data_, desktop_);
    for (const char* name : {"meibo.csv", "meibo.txt"}) {
      scratch_->Write(name, ReadBytes(std::string(MIRN_TEST_DATA_DIR "/") + name));
    }
  }
  void cleanup() { LeaveWindowFolder(scratch_); }

  void fromTheMenuToTheFile_data() {
    QTest::addColumn<QString>("menu_item");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << "mnuFConvert0" << "meibo.csv" << "meibo_csv_expected.mrs";
    QTest::newRow("TAB") << "mnuFConvert1" << "meibo.txt" << "meibo_txt_expected.mrs";
  }

  void fromTheMenuToTheFile() {
    QFETCH(QString, menu_item);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const std::string expected_bytes =
        ReadBytes(std::string(MIRN_TEST_DATA_DIR "/") + expected.toStdString());
    scratch_->Write("meibo.mrs", "an older conversion\r\n");

    MirnWnd main_window(data_, desktop_);
    main_window.show();
    auto* convert = main_window.findChild<QAction*>(menu_item);

    // Source from the list, destination as proposed.
    {
      ModalSteps steps({
          [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), source); },
          [&](QWidget* d) {
            QCOMPARE(Child<QLineEdit>(d, "txtFileName")->text(), QString("meibo.mrs"));
            QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return);
          },
      });
      convert->trigger();
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    FrmMirn* window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr && window->isVisible());
    auto* items = Child<QListWidget>(window, "List1");
    auto* fields = Child<QListWidget>(window, "List2");
    QCOMPARE(items->count(), 15);  // 14 fields and the end marker

    // Browse to record 3 with two clicks on the scroll bar's right arrow.
    auto* scroll = Child<QScrollBar>(window, "HScroll1");
    QStyleOptionSlider option;
    option.initFrom(scroll);
    option.orientation = Qt::Horizontal;
    option.minimum = scroll->minimum();
    option.maximum = scroll->maximum();
    option.sliderValue = option.sliderPosition = scroll->value();
    option.pageStep = scroll->pageStep();
    option.singleStep = scroll->singleStep();
    const QPoint arrow = scroll->style()
                             ->subControlRect(QStyle::CC_ScrollBar, &option,
                                              QStyle::SC_ScrollBarAddLine, scroll)
                             .center();
    QTest::mouseClick(scroll, Qt::LeftButton, {}, arrow);
    QTest::mouseClick(scroll, Qt::LeftButton, {}, arrow);
    QCOMPARE(Child<QLabel>(window, "LblRecCnt")->text(),
             QString(source.endsWith("csv") ? "No.   3/  75" : "No.   3/  77"));

    // A new item at the top, assigned the telephone column (7); then the
    // honorific (item 3, now on row 3) removed.
    ClickRow(items, 0);
    Press(window, "CmdNewItemButton");
    ClickRow(items, 1);  // deselect the old first item
    ClickRow(items, 0);
    ClickRow(fields, 6);
    Press(window, "CmdSelectButton");
    QVERIFY(items->item(0)->text().startsWith("新規項目  : [ 7] : "));
    ClickRow(items, 3);
    QVERIFY(items->item(3)->text().startsWith("項目03"));
    Press(window, "CmdDeleteButton");
    QCOMPARE(items->count(), 15);

    // Confirm: the destination exists, so it asks; Cancel first, then OK.
    desktop_.answers = {MessageAnswer::kCancel, MessageAnswer::kOk};
    Press(window, "CmdOkButton");
    QCOMPARE(ReadBytes("meibo.mrs"), std::string("an older conversion\r\n"));
    Press(window, "CmdOkButton");
    QCOMPARE(desktop_.MessageTexts(), (std::vector<std::string>{"上書きしますか", "上書きしますか"}));
    QVERIFY_SAME_BYTES(ReadBytes("meibo.mrs"), expected_bytes);

    // Keep the assignment as a named format, then close the window.
    {
      ModalSteps steps({[&](QWidget* d) {
        CommitText(Child<QLineEdit>(d, "CmboPatternEdit"), "住所録");
        Press(d, "CmdOKButton");
      }});
      Press(window, "CmdWriteButton");
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    Press(window, "CmdCancelButton");
    QTRY_VERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);

    // A second conversion of the same source into another file, with the
    // stored format.
    {
      ModalSteps steps({
          [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
          [&](QWidget* d) { TypeName(d, "meibo2.mrs"); },
      });
      convert->trigger();
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr);
    QVERIFY(Child<QPushButton>(window, "CmdReadButton")->isEnabled());
    {
      ModalSteps steps({[&](QWidget* d) {
        Click(Child<QListWidget>(d, "CmboPatternList"), "住所録");
        Press(d, "CmdOKButton");
      }});
      Press(window, "CmdReadButton");
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    Press(window, "CmdOkButton");
    QCOMPARE(desktop_.messages.size(), std::size_t{2});  // a new file: no question
    QVERIFY_SAME_BYTES(ReadBytes("meibo2.mrs"), expected_bytes);
  }

  // A second conversion while one is open brings it to the front and asks
  // whether to close it: いいえ changes nothing, はい closes it and the
  // source chooser of the new conversion opens.
  void aSecondConversionWhileOneIsOpenAsksFirst() {
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    {
      ModalSteps steps({
          [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "meibo.csv"); },
          [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
      });
      main_window.findChild<QAction*>("mnuFConvert0")->trigger();
      QVERIFY(steps.Done());
    }
    const std::size_t records = data_.SrcLineCount();
    auto* assignment = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment != nullptr);
    // The window manager gets no minimize or maximize button to offer.
    QVERIFY(!(assignment->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(assignment->windowFlags() & Qt::CustomizeWindowHint);
    assignment->showMinimized();
    main_window.activateWindow();
    desktop_ = RecordingDesktop();
    desktop_.answers = {MessageAnswer::kCancel};  // いいえ
    {
      ModalSteps none({});
      main_window.findChild<QAction*>("mnuFConvert1")->trigger();
      QVERIFY(!none.Stuck());
    }
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{kCloseOpenConversionQuestion});
    QCOMPARE(desktop_.messages[0].buttons, MessageButtons::kYesNo);
    // Restored and active again, not merely raised behind the user's back.
    QVERIFY(!assignment->isMinimized());
    QVERIFY(assignment->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(assignment));
    QCOMPARE(main_window.findChildren<FrmMirn*>().size(), 1);
    QCOMPARE(data_.ConvMode, kCommaMode);
    QCOMPARE(data_.SrcLineCount(), records);

    // はい: the open window goes, the new conversion's source chooser comes.
    desktop_.answers = {MessageAnswer::kOk};
    QString chooser_title;
    {
      ModalSteps steps({[&](QWidget* d) {
        chooser_title = d->windowTitle();
        QVERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);
        Child<QPushButton>(d, "cmdCancel")->click();
      }});
      main_window.findChild<QAction*>("mnuFConvert1")->trigger();
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    QCOMPARE(desktop_.messages.size(), std::size_t{2});
    QCOMPARE(chooser_title, QString("変換元ファイル指定"));
    QCOMPARE(data_.ConvMode, kTabMode);
    QVERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);
  }

  void aSourceWithoutRecordsOpensNoWindow() {
    scratch_->Write("empty.csv", "");
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    // Reported right after the source is read: no destination chooser comes up.
    ModalSteps steps({
        [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "empty.csv"); },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(desktop_.MessageTexts(),
             (std::vector<std::string>{"変換元ファイルにレコードがありません．empty.csv"}));
    QVERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::ConversionTest)
#include "conversion_test.moc"
