// Workbooks and contact cards through the windows: the workbook type chosen
// in the source chooser, the sheet picked from the list the window asks
// with, the kind shown in the field assignment window, the file written.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/mirn_wnd.h"
#include "assign/frm_mirn.h"
#include "core/commands/table_source.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/support/window_folder.h"
#include "tests/support/workbook_files.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;  // the fakes and the widget actions

// Each test writes its source files into the scratch folder, triggers the convert action of a
// MirnWnd and then checks what that left behind: the requests recorded by the desktop, the frmMirn
// window and the written file. Qt Test runs init before and cleanup after each of the tests.
// ModalSteps handles the file choosers, one lambda per dialog, while the sheet question is
// answered from desktop_.entry_answers, so both must be set up before the action is triggered.
class WorkbookSourcesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  RecordingDesktop desktop_;

 private slots:
  // The recent sources these conversions add stay in the test's folder.
  void init() { EnterWindowFolder(scratch_, data_, desktop_); }
  void cleanup() { LeaveWindowFolder(scratch_); }

  void theSheetPickedFromTheListIsConverted() {
    scratch_->Write("book.xlsx",
                    XlsxBytes({{"表紙", "<row><c t=\"inlineStr\"><is><t>表紙</t></is></c></row>"},
                               {"名簿", "<row><c t=\"inlineStr\"><is><t>山田</t></is></c>"
                                        "<c t=\"inlineStr\"><is><t>0120</t></is></c></row>"
                                        "<row><c t=\"inlineStr\"><is><t>鈴木</t></is></c></row>"}}));
    // A second file of another type, so that the listing shows whether choosing the workbook type
    // filters it out.
    scratch_->Write("list.csv", "a,b\r\n");
    // Answers count from 0: 1 takes the second sheet, 名簿, where 0 would take 表紙.
    desktop_.entry_answers = {std::size_t{1}};
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    QStringList listed;
    // The first step ends the source chooser, the second the destination chooser. A check that
    // fails inside a step returns from its lambda only; Qt Test still marks the test as failed.
    ModalSteps steps({
        [&](QWidget* d) {
          auto* types = Child<QComboBox>(d, "combFiletype");
          // Alt+T, then the arrow keys down to the workbook entry.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
          QTRY_COMPARE(QApplication::focusWidget(), types);
          QTest::keyClick(types, Qt::Key_Down);
          QTest::keyClick(types, Qt::Key_Down);
          QCOMPARE(types->currentText(), QString("Excel ブック(*.xlsx)"));
          QCOMPARE(Child<QLineEdit>(d, "txtFileName")->text(), QString("*.xlsx"));
          // Copied out while the chooser is open, and compared once the command is over.
          listed = Texts(Child<QListWidget>(d, "filFiles"));
          DoubleClick(Child<QListWidget>(d, "filFiles"), "book.xlsx");
        },
        [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(listed, QStringList{"book.xlsx"});
    QCOMPARE(desktop_.entry_requests.size(), std::size_t{1});
    QCOMPARE(desktop_.entry_requests[0].text, std::string(kSheetQuestion));
    QCOMPARE(desktop_.entry_requests[0].entries, (std::vector<std::string>{"表紙", "名簿"}));
    QVERIFY(desktop_.messages.empty());

    FrmMirn* window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr && window->isVisible());
    auto* kind = Child<QLabel>(window, "LblSourceKind");
    QVERIFY(kind->isVisible());
    QCOMPARE(kind->text(), QString("Excel ブック (.xlsx) シート: 名簿"));
    // Record 1 of 2: the picked sheet has two rows, the cover sheet only one.
    QCOMPARE(Child<QLabel>(window, "LblRecCnt")->text(), QString("No.   1/   2"));
    // The two cells of the first row, numbered from 1, then the entry for a new item.
    QCOMPARE(Texts(Child<QListWidget>(window, "List2")),
             (QStringList{"[ 1] : 山田", "[ 2] : 0120", "[--] : ///新規項目///"}));
    QTest::mouseClick(Child<QPushButton>(window, "CmdOkButton"), Qt::LeftButton);
    // The second row has one cell, so its missing field is written as an empty quoted one; 0120
    // keeps its leading zero because the cell is text.
    QVERIFY(ReadBytes("book.mrs") == Sjis("\"山田\",\"0120\"\r\n\"鈴木\",\"\"\r\n"));
  }

  // Two sheets make the window ask, and the empty answer stands for cancel. Only one step is
  // given, as the source chooser is the only dialog expected.
  void cancellingTheSheetListEndsTheCommand() {
    scratch_->Write("book.xlsx", XlsxBytes({{"一", ""}, {"二", ""}}));
    desktop_.entry_answers = {std::nullopt};
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    ModalSteps steps({
        [&](QWidget* d) {
          // The name is entered directly, without choosing the workbook type first.
          Child<QLineEdit>(d, "txtFileName")->setText("book.xlsx");
          QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return);
        },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());  // no destination chooser came up
    QCOMPARE(desktop_.entry_requests.size(), std::size_t{1});
    QVERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);
  }

  // The counterpart of the first test: a CSV source brings no sheet question, and the kind label
  // exists but stays hidden.
  void aTextSourceShowsNoKind() {
    scratch_->Write("list.csv", "a,b\r\n");
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    ModalSteps steps({
        [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "list.csv"); },
        [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    FrmMirn* window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr);
    QVERIFY(!Child<QLabel>(window, "LblSourceKind")->isVisible());
    QVERIFY(desktop_.entry_requests.empty());
  }
};

}  // namespace mirn

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the definition.
MIRN_WINDOW_TEST(mirn::WorkbookSourcesTest)
#include "workbook_sources_test.moc"
