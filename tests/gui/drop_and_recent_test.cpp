// A file dropped on the main window, a recent source from the file menu and
// `mirn FILE` start the conversion command without the source chooser; the
// file menu lists the last four sources, kept in the settings file's
// section of their own.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/mirn_wnd.h"
#include "app/startup.h"
#include "assign/frm_mirn.h"
#include "widgets/panel3d.h"
#include "core/settings/recent_sources.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;

// Runs conversions that start with a known source and checks the chooser, the assignment window,
// the shared data, the menu and the files left behind. init gives each test a new scratch folder,
// which is also the current directory and AppDir, along with new shared data and a new recording
// desktop. Because the destination chooser is modal, a test sets up its ModalSteps before it
// starts the conversion, and the steps then answer the chooser while the conversion runs. The
// recent list is checked in state_file_, while Mirn.ini holds only the named formats.
class DropAndRecentTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  std::string state_file_;
  SharedData data_;
  RecordingDesktop desktop_;

  std::string Ini() { return scratch_->File("Mirn.ini"); }

  // Separators come back as "-", so one list comparison covers the order, the texts and the
  // grouping of the menu.
  static QStringList FileMenu(MirnWnd& window) {
    QStringList items;
    for (QAction* action : window.findChild<QMenu*>("mnuFile")->actions()) {
      items << (action->isSeparator() ? "-" : action->text());
    }
    return items;
  }
  // The destination chooser: checks the proposed name and confirms it.
  static ModalSteps::Step ConfirmDestination(QString proposed) {
    // The proposed name is captured by value because the step runs after this function has
    // returned. A failed QCOMPARE leaves only the lambda, so the chooser then stays unconfirmed.
    return [proposed](QWidget* chooser) {
      QCOMPARE(chooser->windowTitle(), QString("変換先ファイル指定"));
      auto* box = Child<QLineEdit>(chooser, "txtFileName");
      QCOMPARE(box->text(), proposed);
      QTest::keyClick(box, Qt::Key_Return);
    };
  }
  // Plays a drag from outside by sending the events straight to the window. The URLs are judged at
  // the drag enter, and a refused drag gets no drop event.
  static void Drop(MirnWnd& window, const QList<QUrl>& urls, bool accepted) {
    QMimeData mime;
    mime.setUrls(urls);
    // Both events keep only a pointer to mime. That is enough because sendEvent delivers them
    // before mime goes out of scope.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted) return;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
  }

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    std::filesystem::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    state_file_ = KeepStateIn(*scratch_);
    desktop_ = RecordingDesktop();
  }
  // Leaves the scratch folder before its object is destroyed, so the process is not standing in it
  // at that moment.
  void cleanup() {
    std::filesystem::current_path("/");
    scratch_.reset();
  }

  void aDroppedFileSkipsTheSourceChooser() {
    const std::string source = scratch_->Write("list.txt", "a\tb\r\nc\td\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    QVERIFY(window.acceptDrops());
    // Two files at once are refused, and so is a single URL that is not a local file.
    Drop(window, {QUrl::fromLocalFile("/a.csv"), QUrl::fromLocalFile("/b.csv")}, false);
    Drop(window, {QUrl("https://example.com/a.csv")}, false);
    {
      ModalSteps steps({ConfirmDestination(QString::fromStdString(scratch_->File("list.mrs")))});
      Drop(window, {QUrl::fromLocalFile(QString::fromStdString(source))}, true);
      // Waits with the event loop running, since the chooser need not have been answered by the
      // time the drop event returns.
      QTRY_VERIFY(steps.Done());
      QVERIFY(!steps.Stuck());
    }
    auto* assignment = window.findChild<FrmMirn*>("frmMirn");
    QTRY_VERIFY(assignment != nullptr && assignment->isVisible());
    QCOMPARE(data_.ConvMode, kTabMode);  // a *.txt source
    QCOMPARE(assignment->findChild<Panel3D*>("PnlHenkanMoto")->caption(),
             QString::fromStdString(source));
    QCOMPARE(Texts(Child<QListWidget>(assignment, "List2")),
             (QStringList{"[ 1] : a", "[ 2] : b", "[--] : ///新規項目///"}));
    QCOMPARE(data_.DstFileName, scratch_->File("list.mrs"));
    QVERIFY(desktop_.messages.empty());
  }

  void aFileNamedOnTheCommandLine() {
    const std::string source = scratch_->Write("meibo.csv", "a,b\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    ConvertAtStart(window, {});
    // Gives a conversion that was started with a delay time to open its chooser, so the check for
    // no modal window means something.
    QTest::qWait(50);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    ModalSteps steps({ConfirmDestination(QString::fromStdString(scratch_->File("meibo.mrs")))});
    ConvertAtStart(window, {source});
    QTRY_VERIFY(steps.Done());
    QVERIFY(!steps.Stuck());
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") != nullptr);
    QCOMPARE(data_.SrcFileName, source);
    QCOMPARE(data_.ConvMode, kCommaMode);
  }

  // The drag is accepted although gone.csv was never written. The missing file shows up only when
  // the conversion tries to read it, as one message with the path and the reason.
  void aDroppedFileThatCannotBeReadIsReported() {
    MirnWnd window(data_, desktop_);
    window.show();
    Drop(window, {QUrl::fromLocalFile(QString::fromStdString(scratch_->File("gone.csv")))}, true);
    QTRY_COMPARE(desktop_.MessageTexts(),
                 std::vector<std::string>{"ファイルが開けません．" + scratch_->File("gone.csv") +
                                          "\nファイルが見つかりません。"});
    QVERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
  }

  void theLastFourSourcesInTheFileMenu() {
    // The named formats stay as they are beside the list.
    scratch_->Write("Mirn.ini", "[Mirn]\r\ntitles=0403" "00F\r\n00=x         01\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    const QStringList own = {"CSVﾌｧｲﾙの変換(&I)...", "TABﾌｧｲﾙの変換(&T)...", "-",
                             "Mirnの終了(&X)"};
    QCOMPARE(FileMenu(window), own);  // no list yet

    // Six conversions of five sources: after 5.csv the list is 5, 4, 3, 2 and 1.csv has dropped
    // out. Converting 3.txt again moves it to the top instead of listing it twice, giving 3, 5, 4,
    // 2.
    for (const char* name : {"1.csv", "2.csv", "3.txt", "4.csv", "5.csv", "3.txt"}) {
      scratch_->Write(name, "a,b\r\n");
      const std::string stem = std::string(name).substr(0, 1);
      ModalSteps steps({ConfirmDestination(QString::fromStdString(scratch_->File(stem + ".mrs")))});
      window.convertSource(scratch_->File(name), ModeForSourceName(name));
      QVERIFY(steps.Done() && !steps.Stuck());
      // Removes the unconfirmed window so that the next round does not meet an open conversion.
      delete window.findChild<FrmMirn*>("frmMirn");
    }
    const QString dir = QString::fromStdString(scratch_->path().string());
    const QStringList listed = {"-", "&1 " + dir + "/3.txt", "&2 " + dir + "/5.csv",
                                "&3 " + dir + "/4.csv", "&4 " + dir + "/2.csv"};
    QCOMPARE(FileMenu(window), own + listed);
    const std::string d = scratch_->path().string();
    // The digit before each path is the conversion mode: 1 for the .txt source, 0 for the .csv
    // ones.
    QCOMPARE(ReadBytes(state_file_), "[Recent]\r\n1=1," + d + "/3.txt\r\n2=0," + d +
                                         "/5.csv\r\n3=0," + d + "/4.csv\r\n4=0," + d +
                                         "/2.csv\r\n");
    // The settings file and its backup are as the formats left them.
    QCOMPARE(ReadBytes(Ini()), std::string("[Mirn]\r\ntitles=0403" "00F\r\n00=x         01\r\n"));
    QVERIFY(!std::filesystem::exists(Ini() + ".bak"));

    // An item of the list converts that source in its own mode.
    {
      ModalSteps steps({ConfirmDestination(QString::fromStdString(scratch_->File("4.mrs")))});
      // The third entry is 4.csv. The last conversion was 3.txt in TAB mode, so the comma mode
      // checked below must come from the entry itself.
      window.findChild<QAction*>("mnuFRecent3")->trigger();
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    QVERIFY(window.findChild<FrmMirn*>("frmMirn") != nullptr);
    QCOMPARE(data_.SrcFileName, d + "/4.csv");
    QCOMPARE(data_.ConvMode, kCommaMode);
    // Converting from the list also reorders it: 4.csv moves from third place to first.
    QCOMPARE(window.findChild<QAction*>("mnuFRecent1")->text(), "&1 " + dir + "/4.csv");

    // A new window reads the list from the settings file.
    MirnWnd again(data_, desktop_);
    // Four entries of its own, then a separator and four sources, make nine.
    QCOMPARE(FileMenu(again).size(), own.size() + 5);
  }

  void aSourceChosenInTheChooserIsKeptWithItsFullName() {
    scratch_->Write("meibo.csv", "a,b\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    // The file is picked by its bare name here, so the proposed destination is bare too, yet the
    // stored entry must hold the full path.
    ModalSteps steps({
        [](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "meibo.csv"); },
        ConfirmDestination("meibo.mrs"),
    });
    window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(ReadRecentSources(state_file_, Ini()),
             (std::vector<RecentSource>{{kCommaMode, scratch_->File("meibo.csv")}}));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::DropAndRecentTest)
#include "drop_and_recent_test.moc"
