// Mirn at home on a desktop: a second `mirn FILE` hands its file to the
// running window, `mirn --help`, the main window's shortcuts, its hint for
// drops and the status line after 確定.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <future>
#include <memory>

#include "app/file_hand_off.h"
#include "app/mirn_wnd.h"
#include "app/startup.h"
#include "assign/frm_mirn.h"
#include "widgets/panel3d.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;

class SecondStartTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  RecordingDesktop desktop_;

  static ModalSteps::Step ConfirmDestination(const std::string& proposed) {
    return [proposed](QWidget* chooser) {
      QCOMPARE(chooser->windowTitle(), QString("変換先ファイル指定"));
      auto* box = Child<QLineEdit>(chooser, "txtFileName");
      QCOMPARE(box->text(), QString::fromStdString(proposed));
      QTest::keyClick(box, Qt::Key_Return);
    };
  }
  static QString SourceShown(MirnWnd& window) {
    auto* assignment = window.findChild<FrmMirn*>("frmMirn");
    return assignment ? assignment->findChild<Panel3D*>("PnlHenkanMoto")->caption() : QString();
  }

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    std::filesystem::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    desktop_ = RecordingDesktop();
  }
  void cleanup() {
    std::filesystem::current_path("/");
    scratch_.reset();
  }

  // The running window takes the files of a second start: the first is
  // converted at once, the next once its assignment window has closed.
  void handedFilesAreConvertedByTheRunningWindow() {
    QTemporaryDir runtime;
    InstanceLock lock(runtime.filePath("mirn.lock"));
    std::unique_ptr<MirnWnd> window = StartMirn(data_, desktop_, lock);
    QVERIFY(window != nullptr);
    const std::string first = scratch_->Write("first.csv", "a,b\r\n");
    const std::string second = scratch_->Write("second.txt", "c\td\r\n");
    const QString name = HandOffSocketName(runtime.filePath("mirn.lock"));

    ModalSteps steps({ConfirmDestination(scratch_->File("first.mrs")),
                      ConfirmDestination(scratch_->File("second.mrs"))});
    // The second start runs apart from this event loop, as a process would.
    std::future<bool> taken =
        std::async(std::launch::async, [&] { return HandOffFiles(name, {first, second}); });
    QTRY_COMPARE(SourceShown(*window), QString::fromStdString(first));
    QVERIFY(taken.get());
    QCOMPARE(data_.ConvMode, kCommaMode);

    // The second file waits for the open assignment window.
    QTest::qWait(300);
    QCOMPARE(SourceShown(*window), QString::fromStdString(first));
    QTest::mouseClick(window->findChild<FrmMirn*>("frmMirn")->findChild<QPushButton*>(
                          "CmdCancelButton"),
                      Qt::LeftButton);
    QTRY_COMPARE(SourceShown(*window), QString::fromStdString(second));
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(data_.ConvMode, kTabMode);  // a *.txt file
    QVERIFY(desktop_.messages.empty());
  }

  // Nobody takes the files (the instance holding the lock does not listen):
  // the second start is refused as always, and no window is made.
  void filesNobodyTakesEndInTheRefusal() {
    QTemporaryDir runtime;
    InstanceLock running(runtime.filePath("mirn.lock"));
    QVERIFY(running.TryAcquire());
    InstanceLock second(runtime.filePath("mirn.lock"));
    bool handed_off = true;
    std::unique_ptr<MirnWnd> window = StartMirn(data_, desktop_, second, SystemFileStore(),
                                                {scratch_->Write("a.csv", "a\r\n")}, &handed_off);
    QVERIFY(window == nullptr);
    QVERIFY(!handed_off);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{"二重に起動されました。終了します。"});
  }

  // Two real processes: the second `mirn FILE` ends at once, silently and
  // with status 0, and the first keeps running; `mirn --help` needs no display.
  void theProgramHandsItsFileToTheRunningOne() {
    QTemporaryDir runtime, config;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("XDG_STATE_HOME", config.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess running;
    running.setProcessEnvironment(environment);
    running.start(MIRN_PROGRAM_PATH, {});
    QVERIFY(running.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("mirn.socket")), 10000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(MIRN_PROGRAM_PATH, {QString::fromStdString(scratch_->Write("a.csv", "a\r\n"))});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();

    QProcess help;
    QProcessEnvironment no_display = environment;
    no_display.remove("QT_QPA_PLATFORM");
    no_display.remove("DISPLAY");
    no_display.remove("WAYLAND_DISPLAY");
    help.setProcessEnvironment(no_display);
    help.start(MIRN_PROGRAM_PATH, {"--help"});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY2(text.startsWith("usage: mirn [FILE...]\n"), qPrintable(text));
    QVERIFY(text.contains("--version"));
  }

  // Without a display `mirn` says so in one line and ends with status 1, not
  // Qt's abort: none named, and one named that no server answers.
  void withoutADisplayOneLineAndStatus1_data() {
    QTest::addColumn<QString>("display");
    QTest::newRow("none named") << QString();
    QTest::newRow("no server") << QString(":97");
  }
  void withoutADisplayOneLineAndStatus1() {
    QFETCH(QString, display);
    QTemporaryDir runtime, config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("XDG_STATE_HOME", config.path());
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("DISPLAY");
    if (!display.isEmpty()) environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess mirn;
    mirn.setProcessEnvironment(environment);
    mirn.start(MIRN_PROGRAM_PATH, {});
    QVERIFY(mirn.waitForFinished(10000));
    QCOMPARE(mirn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(mirn.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(mirn.readAllStandardError()),
             QString::fromUtf8("mirn: 画面に接続できません (DISPLAY)\n"));
    QCOMPARE(mirn.readAllStandardOutput(), QByteArray());
  }

  // Ctrl+O opens the CSV source chooser, F1 the help contents, Ctrl+Q ends.
  void theShortcutsOfTheMainWindow() {
    MirnWnd window(data_, desktop_);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString title;
    ModalSteps steps({[&](QWidget* chooser) {
      title = chooser->windowTitle();
      QTest::mouseClick(Child<QPushButton>(chooser, "cmdCancel"), Qt::LeftButton);
    }});
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(steps.Done());
    QCOMPARE(title, QString("変換元ファイル指定"));
    QCOMPARE(data_.ConvMode, kCommaMode);

    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].command, HelpCommand::kIndex);

    QSignalSpy ended(&window, &MirnWnd::ended);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ended.count(), 1);
  }

  // Ctrl+Q with the assignment window open asks first: いいえ keeps both
  // windows, はい ends the program.
  void ctrlQAsksBeforeDroppingAnOpenAssignment() {
    MirnWnd window(data_, desktop_);
    window.show();
    const std::string source = scratch_->Write("meibo.csv", "a,b\r\n");
    {
      ModalSteps steps({ConfirmDestination(scratch_->File("meibo.mrs"))});
      window.receiveFiles({source});
      QTRY_VERIFY(steps.Done());
    }
    QPointer<FrmMirn> assignment = window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment != nullptr);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy ended(&window, &MirnWnd::ended);
    desktop_.answers = {MessageAnswer::kCancel};
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{kExitWithOpenConversionQuestion});
    QCOMPARE(desktop_.messages[0].buttons, MessageButtons::kYesNo);
    QCOMPARE(ended.count(), 0);
    QVERIFY(assignment && assignment->isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    desktop_.answers = {MessageAnswer::kOk};
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
  }

  // A file handed over while the assignment window is open waits, said in
  // that window's caption; once it closes the user is asked before it starts.
  void aWaitingFileIsShownAndAskedFor_data() {
    QTest::addColumn<bool>("start");
    QTest::newRow("いいえ") << false;
    QTest::newRow("はい") << true;
  }
  void aWaitingFileIsShownAndAskedFor() {
    QFETCH(bool, start);
    MirnWnd window(data_, desktop_);
    window.show();
    const std::string first = scratch_->Write("a.csv", "a,b\r\n");
    const std::string second = scratch_->Write("b.csv", "c,d\r\n");
    {
      ModalSteps steps({ConfirmDestination(scratch_->File("a.mrs"))});
      window.receiveFiles({first});
      QTRY_VERIFY(steps.Done());
    }
    QPointer<FrmMirn> assignment = window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment != nullptr);
    window.receiveFiles({second});
    QTRY_COMPARE(assignment->windowTitle(),
                 QString::fromUtf8("ファイル変換－項目割り付け — 閉じると変換を始めるファイル: ") +
                     QString::fromStdString(second));
    QVERIFY(QApplication::activeModalWidget() == nullptr);  // nothing starts meanwhile
    QVERIFY(desktop_.messages.empty());

    desktop_.answers = {start ? MessageAnswer::kOk : MessageAnswer::kCancel};
    ModalSteps steps({ConfirmDestination(scratch_->File("b.mrs"))});
    QTest::mouseClick(assignment->findChild<QPushButton*>("CmdCancelButton"), Qt::LeftButton);
    QTRY_COMPARE(desktop_.MessageTexts(),
                 std::vector<std::string>{kStartWaitingFileQuestion + second});
    QCOMPARE(desktop_.messages[0].buttons, MessageButtons::kYesNo);
    if (start) {
      QTRY_VERIFY(steps.Done());
      QTRY_COMPARE(SourceShown(window), QString::fromStdString(second));
      QCOMPARE(window.findChild<FrmMirn*>("frmMirn")->windowTitle(),
               QString::fromUtf8("ファイル変換－項目割り付け"));
    } else {
      QTest::qWait(300);
      QVERIFY(!steps.Done());
      QVERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
    }
  }

  // The empty window tells what a drop does; after 確定 its status bar tells
  // what was written.
  void theDropHintAndTheStatusLineAfterConfirming() {
    MirnWnd window(data_, desktop_);
    window.show();
    auto* hint = window.findChild<QLabel*>("LblDropHint");
    QVERIFY(hint != nullptr && hint->isVisible());
    QCOMPARE(hint->text(), QString("変換元のファイルをここにドロップすると、変換を始めます"));
    QCOMPARE(window.statusBar()->currentMessage(), QString());

    const std::string source = scratch_->Write("meibo.csv", "a,b\r\nc\r\nd,e\r\n");
    {
      ModalSteps steps({ConfirmDestination(scratch_->File("meibo.mrs"))});
      window.receiveFiles({source});
      QTRY_VERIFY(steps.Done());
    }
    auto* assignment = window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment != nullptr);
    // The check's box (record 2 lacks column 2) is answered 続行.
    desktop_.answers = {MessageAnswer::kOk};
    QTest::mouseClick(assignment->findChild<QPushButton*>("CmdOkButton"), Qt::LeftButton);
    QCOMPARE(window.statusBar()->currentMessage(),
             QString::fromStdString("3 件のレコードを書き込みました: " + scratch_->File("meibo.mrs")));
    // The assignment window, which stays open over the main window, says it too.
    QCOMPARE(assignment->findChild<QLabel*>("LblNote")->text(), window.statusBar()->currentMessage());
    QVERIFY(assignment->findChild<QLabel*>("LblNote")->isVisible());
    QVERIFY(std::filesystem::exists(scratch_->File("meibo.mrs")));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::SecondStartTest)
#include "second_start_test.moc"
