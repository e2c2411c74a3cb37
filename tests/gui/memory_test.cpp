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

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void aRecordTooLargeToShowIsToldAndTheProgramGoesOn() {
    if (kAllocationFailureEndsTheProgram) QSKIP("AddressSanitizer ends the program instead");
    ScratchDir scratch;
    KeepStateIn(scratch);
    std::filesystem::current_path(scratch.path());
    SharedData data;
    data.AppDir = scratch.path().string();
    RecordingDesktop desktop;
    const std::string wide(std::size_t{400} << 10, 'x');
    const std::string source = scratch.Write("wide.csv", wide + ",b\r\nc,d\r\n");
    MirnWnd window(data, desktop);
    window.show();
    {
      // Memory runs out once the destination is chosen: the window that
      // would show the wide record cannot be built.
      ModalSteps steps({[](QWidget* chooser) {
        fail_from = std::size_t{256} << 10;
        QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
      }});
      window.convertSource(source, kCommaMode);
      QTRY_VERIFY(steps.Done());
    }
    fail_from = 0;
    QCOMPARE(desktop.MessageTexts(), std::vector<std::string>{"メモリが足りません。"});
    QVERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
    QVERIFY(window.isVisible());

    // With memory enough, the same command opens the window.
    desktop.messages.clear();
    {
      ModalSteps steps({[](QWidget* chooser) {
        QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
      }});
      window.convertSource(source, kCommaMode);
      QTRY_VERIFY(steps.Done());
    }
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") != nullptr);
    QVERIFY(desktop.messages.empty());
    std::filesystem::current_path("/");
  }

  // A button of the assignment window whose command runs out of memory (the
  // step kept for undo holds the wide record's value) is told, and the
  // window stays; with memory enough the same click says nothing.
  void aButtonThatRunsOutIsToldAndTheWindowGoesOn() {
    if (kAllocationFailureEndsTheProgram) QSKIP("AddressSanitizer ends the program instead");
    ScratchDir scratch;
    KeepStateIn(scratch);
    std::filesystem::current_path(scratch.path());
    SharedData data;
    data.AppDir = scratch.path().string();
    RecordingDesktop desktop;
    const std::string wide(std::size_t{400} << 10, 'x');
    const std::string source = scratch.Write("wide.csv", wide + ",b\r\nc,d\r\n");
    MirnWnd window(data, desktop);
    window.show();
    {
      ModalSteps steps({[](QWidget* chooser) {
        QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
      }});
      window.convertSource(source, kCommaMode);
      QTRY_VERIFY(steps.Done());
    }
    FrmMirn* assignment = nullptr;
    QTRY_VERIFY((assignment = window.findChild<FrmMirn*>("frmMirn")) != nullptr);
    QVERIFY(desktop.messages.empty());
    QPushButton* select = Child<QPushButton>(assignment, "CmdSelectButton");
    fail_from = std::size_t{256} << 10;
    QTest::mouseClick(select, Qt::LeftButton);
    fail_from = 0;
    QCOMPARE(desktop.MessageTexts(), std::vector<std::string>{"メモリが足りません。"});
    QVERIFY(assignment->isVisible());

    desktop.messages.clear();
    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(desktop.messages.empty());
    std::filesystem::current_path("/");
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::MemoryTest)
#include "memory_test.moc"
