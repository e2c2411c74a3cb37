// The windows when memory runs out where a command starts: the assignment
// window that cannot hold its first record is not opened, the user is told,
// and the program goes on.
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>

#include "app/mirn_wnd.h"
#include "assign/frm_mirn.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"


namespace mirn {

using namespace testing;

// The main window over a source whose first record holds a value of 400 KiB,
// in a scratch folder that is the current directory while it lives.
struct WideSourceWindow {
  WideSourceWindow() : window(data, desktop) {
    KeepStateIn(scratch);
    std::filesystem::current_path(scratch.path());
    data.AppDir = scratch.path().string();
    source = scratch.Write("wide.csv", std::string(std::size_t{400} << 10, 'x') + ",b\r\nc,d\r\n");
    window.show();
  }
  ~WideSourceWindow() { std::filesystem::current_path("/"); }

  // The conversion command on the source, the proposed destination taken
  // with Enter; `before_enter` runs in the chooser just before.
  void Convert(std::function<void()> before_enter = [] {}) {
    ModalSteps steps({[before_enter](QWidget* chooser) {
      before_enter();
      QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
    }});
    window.convertSource(source, kCommaMode);
    QTRY_VERIFY(steps.Done());
  }

  ScratchDir scratch;
  SharedData data;
  RecordingDesktop desktop;
  MirnWnd window;
  std::string source;
};

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void aRecordTooLargeToShowIsToldAndTheProgramGoesOn() {
    if (kAllocationFailureEndsTheProgram) QSKIP("AddressSanitizer ends the program instead");
    WideSourceWindow w;
    // Memory runs out once the destination is chosen: the window that would
    // show the wide record cannot be built.
    w.Convert([] { fail_from = std::size_t{256} << 10; });
    fail_from = 0;
    QCOMPARE(w.desktop.MessageTexts(), std::vector<std::string>{"メモリが足りません。"});
    QVERIFY(w.window.findChild<FrmMirn*>("frmMirn") == nullptr);
    QVERIFY(w.window.isVisible());

    // With memory enough, the same command opens the window.
    w.desktop.messages.clear();
    w.Convert();
    QTRY_VERIFY(w.window.findChild<FrmMirn*>("frmMirn") != nullptr);
    QVERIFY(w.desktop.messages.empty());
  }

  // A button of the assignment window whose command runs out of memory (the
  // step kept for undo holds the wide record's value) is told, and the
  // window stays; with memory enough the same click says nothing.
  void aButtonThatRunsOutIsToldAndTheWindowGoesOn() {
    if (kAllocationFailureEndsTheProgram) QSKIP("AddressSanitizer ends the program instead");
    WideSourceWindow w;
    w.Convert();
    FrmMirn* assignment = nullptr;
    QTRY_VERIFY((assignment = w.window.findChild<FrmMirn*>("frmMirn")) != nullptr);
    QVERIFY(w.desktop.messages.empty());
    QPushButton* select = Child<QPushButton>(assignment, "CmdSelectButton");
    fail_from = std::size_t{256} << 10;
    QTest::mouseClick(select, Qt::LeftButton);
    fail_from = 0;
    QCOMPARE(w.desktop.MessageTexts(), std::vector<std::string>{"メモリが足りません。"});
    QVERIFY(assignment->isVisible());

    w.desktop.messages.clear();
    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(w.desktop.messages.empty());
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::MemoryTest)
#include "memory_test.moc"
