// The windows on a real X server (Xvfb, no window manager): which window a
// message box belongs to and which window is active after it, and the help
// window taking clicks while a dialog waits. Activation and modality are the
// window system's, so the offscreen platform cannot show these faults.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/mirn_wnd.h"
#include "assign/frm_mirn.h"
#include "core/choose/choose_file.h"
#include "core/choose/file_types.h"
#include "widgets/window_bounds.h"
#include "dialogs/file_dlg.h"
#include "dialogs/frm_item.h"
#include "dialogs/help_window.h"
#include "widgets/qt_desktop.h"
#include "tests/support/modal_steps.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// What a message box showed and whom it belonged to.
struct Box {
  QString text;
  QPointer<QWidget> owner;
  QString owner_name;
};

// A step that notes the box and presses its OK.
ModalSteps::Step PressOk(std::vector<Box>& boxes) {
  return [&boxes](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      modal->close();
      return;
    }
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    boxes.push_back({box->text(), owner, owner ? owner->objectName() : QString()});
    box->button(QMessageBox::Ok)->click();
  };
}

void Activate(QWidget* window) {
  window->activateWindow();
  static_cast<void>(QTest::qWaitForWindowActive(window));
}

}  // namespace

class WindowsOnXTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  QtDesktop desktop_;
  HelpWindow help_;
  std::unique_ptr<MirnWnd> main_;
  QPointer<FrmMirn> assignment_;

  // The main window and, over it, the assignment window on «a,b,c».
  void OpenAssignment() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    data_.SrcFileName = "meibo.csv";
    data_.DstFileName = scratch_->File("meibo.mrs");
    data_.SrcLines = SourceLines::FromBytes("a,b,c\r\n");
    main_ = std::make_unique<MirnWnd>(data_, desktop_);
    desktop_.setMessageParent(main_.get());
    desktop_.setHelpViewer(&help_);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    assignment_ = new FrmMirn(data_, desktop_, main_.get());
    assignment_->show();
    QVERIFY(QTest::qWaitForWindowExposed(assignment_));
    Activate(assignment_);
    QVERIFY(assignment_->isActiveWindow());
  }

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server (xvfb-run)");
  }
  void cleanup() {
    help_.hide();
    delete assignment_;
    main_.reset();
    fs::current_path("/");
    scratch_.reset();
  }

  // A file handed over by a second start brings the main window back from
  // the task bar and forward from behind another window: its destination
  // chooser opens over it, and the main window is the active one once the
  // chooser has closed.
  void aReceivedFileBringsTheMainWindowForward() {
    scratch_ = std::make_unique<ScratchDir>();
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    main_ = std::make_unique<MirnWnd>(data_, desktop_);
    desktop_.setMessageParent(main_.get());
    desktop_.setHelpViewer(&help_);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    help_.Request("", HelpCommand::kIndex, 0);
    QVERIFY(QTest::qWaitForWindowExposed(&help_));
    Activate(&help_);
    QVERIFY(help_.isActiveWindow());
    main_->showMinimized();
    QTRY_VERIFY(main_->isMinimized());

    QString owner;
    bool active = false;
    ModalSteps steps({[&](QWidget* chooser) {
      owner = chooser->parentWidget() ? chooser->parentWidget()->window()->objectName() : "";
      active = chooser->isActiveWindow();
      QTest::mouseClick(Child<QPushButton>(chooser, "cmdCancel"), Qt::LeftButton);
    }});
    main_->receiveFiles({scratch_->Write("meibo.csv", "a,b\r\n")});
    QTRY_VERIFY(steps.Done());
    QVERIFY(!steps.Stuck());
    QCOMPARE(owner, QString("MirnWnd"));
    QVERIFY(active);
    QVERIFY(!main_->isMinimized());
    QTRY_VERIFY(main_->isActiveWindow());
  }

  // 確定 over an existing destination that cannot be written: the question,
  // then the writer's report, both the assignment window's.
  void twoBoxesInARowBelongToTheAssignmentWindow() {
    OpenAssignment();
    fs::create_directory(data_.DstFileName);  // exists, and no file can replace it
    std::vector<Box> boxes;
    ModalSteps steps({PressOk(boxes), PressOk(boxes)});
    QTest::mouseClick(Child<QPushButton>(assignment_, "CmdOkButton"), Qt::LeftButton);
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes[0].text, QString("上書きしますか"));
    for (const Box& box : boxes) QCOMPARE(box.owner.data(), static_cast<QWidget*>(assignment_));
    QVERIFY(QTest::qWaitForWindowActive(assignment_));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(assignment_));
  }

  // A conversion started from the main window while one is open: the open
  // assignment window comes to the front with the question, which is its
  // own; いいえ leaves it open and active, with its records.
  void aSecondConversionAsksOverTheOpenWindow() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    const std::string source = scratch_->Write("meibo.csv", "a,b,c\r\n");
    main_ = std::make_unique<MirnWnd>(data_, desktop_);
    desktop_.setMessageParent(main_.get());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    {
      ModalSteps steps({[](QWidget* d) {
        QTest::keyClick(d->findChild<QLineEdit*>("txtFileName"), Qt::Key_Return);
      }});
      main_->convertSource(source, kCommaMode);
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    assignment_ = main_->findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment_ != nullptr);
    Activate(main_.get());
    std::vector<Box> boxes;
    ModalSteps steps({[&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
      boxes.push_back({box->text(), owner, owner ? owner->objectName() : QString()});
      box->button(QMessageBox::Cancel)->click();  // いいえ
    }});
    main_->findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].text, QString::fromUtf8(kCloseOpenConversionQuestion));
    QCOMPARE(boxes[0].owner.data(), static_cast<QWidget*>(assignment_));
    QVERIFY(assignment_ != nullptr && assignment_->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(assignment_));
    QCOMPARE(data_.SrcLineCount(), std::size_t{1});
  }

  // Two names refused in 書式: both boxes are the editor's; the assignment
  // window is active again when the editor closes.
  void twoRefusedNamesBelongToTheEditor() {
    OpenAssignment();
    std::vector<Box> boxes;
    QPointer<QWidget> editor;
    bool boxes_answered = false;
    ModalSteps steps({
        [&](QWidget* modal) {
          editor = modal;
          Child<QLineEdit>(modal, "txtItemName_1")->setText("ABCDEFGHIJK");
          Child<QLineEdit>(modal, "txtItemName_2")->setText("LMNOPQRSTUV");
          // The boxes come up inside OK's handler: answer them from the timer.
          auto* answers = new ModalSteps({PressOk(boxes), PressOk(boxes)});
          QTest::mouseClick(Child<QPushButton>(modal, "CmdOKButton"), Qt::LeftButton);
          boxes_answered = answers->Done();
          delete answers;
        },
    });
    QTest::mouseClick(Child<QPushButton>(assignment_, "CmdPatternSetButton"), Qt::LeftButton);
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(boxes_answered);
    QCOMPARE(boxes.size(), std::size_t{2});
    for (const Box& box : boxes) {
      QVERIFY(box.text.endsWith("ﾊﾞｲﾄより大きい項目名があります。この項目は登録しません。"));
      QCOMPARE(box.owner_name, QString("frmItem"));
    }
    QVERIFY(QTest::qWaitForWindowActive(assignment_));
  }

  // While a dialog waits, the help window it opened takes a click.
  void helpStaysUsableWhileADialogIsOpen_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("item name editor") << "frmItem";
    QTest::newRow("named formats dialog") << "FrmPattern";
    QTest::newRow("file chooser") << "FileDlg";
  }
  void helpStaysUsableWhileADialogIsOpen() {
    QFETCH(QString, dialog);
    OpenAssignment();
    QString page_shown, page_after_click;
    bool dialog_still_open = false;
    ModalSteps steps({[&](QWidget* modal) {
      QTest::mouseClick(Child<QPushButton>(modal, dialog == "FileDlg" ? "cmdHelp" : "CmdHelpButton"),
                        Qt::LeftButton);
      static_cast<void>(QTest::qWaitForWindowExposed(&help_));
      page_shown = help_.currentPage();
      // Another page, so that the click on 目次 shows whether it arrived.
      help_.Request("", HelpCommand::kHelpOnHelp, 0);
      // Through the window, as the window system delivers a click: a window
      // blocked by a modal dialog drops it.
      QPushButton* contents = Child<QPushButton>(&help_, "HelpContentsButton");
      const QPoint at = contents->mapTo(&help_, contents->rect().center());
      QTest::mouseClick(help_.windowHandle(), Qt::LeftButton, {}, at);
      page_after_click = help_.currentPage();
      dialog_still_open = modal->isVisible() && modal->objectName() == dialog;
      modal->close();
    }});
    if (dialog == "FileDlg") {
      delete assignment_;  // the chooser is opened from the main window
      Activate(main_.get());
      FileDlgChooser chooser(data_, desktop_, main_.get());
      ChooseFile(data_, chooser, ChooserMode::kSource, Bounds(*main_), desktop_);
    } else {
      QTest::mouseClick(Child<QPushButton>(assignment_, dialog == "frmItem" ? "CmdPatternSetButton"
                                                                            : "CmdWriteButton"),
                        Qt::LeftButton);
    }
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(dialog_still_open);
    QVERIFY(!page_shown.isEmpty());
    QCOMPARE(page_after_click, QString("contents.html"));
  }
};

}  // namespace mirn

QTEST_MAIN(mirn::WindowsOnXTest)
#include "windows_on_x_test.moc"
