// The windows when memory runs out where a command starts: the assignment
// window that cannot hold its first record is not opened, the user is told,
// and the program goes on.
#include <QLineEdit>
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
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"

namespace {

// Allocations of at least this many bytes fail while it is not 0.
std::atomic<std::size_t> fail_from{0};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define MIRN_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRN_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef MIRN_OWN_OPERATOR_NEW
#define MIRN_OWN_OPERATOR_NEW 1
#endif

#if MIRN_OWN_OPERATOR_NEW
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  const std::size_t limit = fail_from.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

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
};

}  // namespace mirn

QTEST_MAIN(mirn::MemoryTest)
#include "memory_test.moc"
