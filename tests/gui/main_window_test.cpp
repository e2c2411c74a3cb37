// The main window: caption, menu bar, size and place, the closing sequence,
// and the start-up rules (single instance, current directory).
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/file_hand_off.h"
#include "app/mirn_wnd.h"
#include "app/startup.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/recording_desktop.h"
#include "tests/gui/window_test.h"

using mirn::testing::FaultyFileStore;
using mirn::testing::RecordingDesktop;

namespace mirn {

// Hidden widgets are passed over because Qt lists every top-level widget, shown or not. The count
// covers the whole process, so a window another test left open would be in it.
int VisibleWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) count += widget->isVisible() ? 1 : 0;
  return count;
}

// qgetenv gives a null array for an unset variable and an empty, non-null one for a variable set
// to nothing. Testing isNull rather than isEmpty puts both states back as they were.
void RestoreEnv(const char* name, const QByteArray& value) {
  if (value.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, value);
  }
}

// Tests that open a window give it a RecordingDesktop, which collects messages and help requests
// in lists that the test then reads. StartMirn also moves the process to another directory, so
// tests that let it start the program put the old one back for those that follow.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void captionSizeAndIcon() {
    SharedData data;
    RecordingDesktop desktop;
    MirnWnd window(data, desktop);
    QCOMPARE(window.windowTitle(), QString("ファイル変換"));
    QCOMPARE(window.size(), QSize(629, 348));
    QVERIFY(qobject_cast<QMdiArea*>(window.centralWidget()) != nullptr);
    const QIcon icon = window.windowIcon();
    QVERIFY(!icon.isNull());
    // value(0) gives an invalid size when the icon has none, so that case fails the comparison
    // instead of reading past the list.
    QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
  }

  // Each expected entry is the action's object name, an equals sign and its text, or - for a
  // separator. One list comparison thus checks names, labels, access keys and order together.
  void menuBar_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("file") << "mnuFile" << "ﾌｧｲﾙ(&F)"
                          << QStringList{"mnuFConvert0=CSVﾌｧｲﾙの変換(&I)...",
                                         "mnuFConvert1=TABﾌｧｲﾙの変換(&T)...", "mnuFSep1=-",
                                         "mnuFExit=Mirnの終了(&X)"};
    QTest::newRow("help") << "mnuHelp" << "ﾍﾙﾌﾟ(&H)"
                          << QStringList{"mnuHContents=目次(&C)",
                                         "mnuHSearch=キーワードで検索(&S)...",
                                         "mnuHHowto=ヘルプの使い方(&H)", "mnuHSep1=-",
                                         "mnuHAbout=バージョン情報(&A)..."};
  }

  void menuBar() {
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    SharedData data;
    QTemporaryDir program_dir;  // a settings file without recent sources
    data.AppDir = program_dir.path().toStdString();
    RecordingDesktop desktop;
    MirnWnd window(data, desktop);
    QMenu* found = window.findChild<QMenu*>(menu);
    QVERIFY(found != nullptr);
    QCOMPARE(found->title(), title);
    QStringList actual;
    for (QAction* action : found->actions()) {
      QVERIFY(action->isEnabled());
      QVERIFY(!action->isCheckable());
      // Three keys of today's programs; the rest keep their access keys alone.
      const QMap<QString, QKeySequence> shortcuts = {
          {"mnuFConvert0", QKeySequence("Ctrl+O")},
          {"mnuFExit", QKeySequence("Ctrl+Q")},
          {"mnuHContents", QKeySequence(Qt::Key_F1)}};
      // An action missing from the map gets an empty key sequence from value(), so a shortcut
      // added to any other item, or to a separator, fails here.
      QCOMPARE(action->shortcut(), shortcuts.value(action->objectName()));
      actual << action->objectName() + "=" + (action->isSeparator() ? "-" : action->text());
    }
    QCOMPARE(actual, items);
    // The menus stand in this order on the bar.
    const QList<QAction*> bar = window.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), QString("ﾌｧｲﾙ(&F)"));
    QCOMPARE(bar[1]->text(), QString("ﾍﾙﾌﾟ(&H)"));
  }

  void centredOnTheScreen() {
    SharedData data;
    RecordingDesktop desktop;
    // The desktop gives its size in fifteenths of a pixel, so 1024 by 768 pixels is 15360 by
    // 11520. The window's place is in pixels: (1024 - 629) / 2 is cut to 197, and (768 - 348) / 2
    // is 210.
    desktop.screen = {1024 * 15, 768 * 15};
    MirnWnd window(data, desktop);
    window.centerOnScreen();
    QCOMPARE(window.pos(), QPoint((1024 - 629) / 2, (768 - 348) / 2));
  }

  void closingReleasesHelpAndEndsTheProgram_data() {
    QTest::addColumn<bool>("through_exit_item");
    QTest::newRow("close command") << false;
    QTest::newRow("exit item") << true;
  }

  void closingReleasesHelpAndEndsTheProgram() {
    QFETCH(bool, through_exit_item);
    SharedData data;
    RecordingDesktop desktop;
    MirnWnd window(data, desktop);
    window.show();
    // The spy has to be connected before the window closes, as it records only signals sent after
    // that.
    QSignalSpy ended(&window, &MirnWnd::ended);
    if (through_exit_item) {
      window.findChild<QAction*>("mnuFExit")->trigger();
    } else {
      QVERIFY(window.close());
    }
    // Exactly one signal and one help request: an exit item that ended the program itself and then
    // closed the window as well would give two.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(desktop.help.size(), std::size_t{1});
    QCOMPARE(desktop.help[0].command, HelpCommand::kQuit);
    QVERIFY(!window.isVisible());
  }

  // The item is enabled, as menuBar checks, yet choosing it asks for no help and shows no message.
  // The one visible window is the main window itself.
  void keywordSearchDoesNothing() {
    SharedData data;
    RecordingDesktop desktop;
    MirnWnd window(data, desktop);
    window.show();
    window.findChild<QAction*>("mnuHSearch")->trigger();
    QVERIFY(desktop.help.empty());
    QVERIFY(desktop.messages.empty());
    QCOMPARE(VisibleWindows(), 1);
  }

  void startShowsTheWindowInTheProgramDirectory() {
    QTemporaryDir runtime, program_dir;
    const QString before = QDir::currentPath();
    SharedData data;
    data.AppDir = program_dir.path().toStdString();
    RecordingDesktop desktop;
    InstanceLock lock(runtime.filePath("mirn.lock"));

    std::unique_ptr<MirnWnd> window = StartMirn(data, desktop, lock);

    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    // The temporary directory may be reached through a symbolic link while the current directory
    // is reported resolved, so the expected path is made canonical first.
    QCOMPARE(QDir::currentPath(), QDir(program_dir.path()).canonicalPath());
    QVERIFY(desktop.messages.empty());
    QDir::setCurrent(before);
  }

  // The store refuses the calls of the move to the program directory, as
  // the system refuses an ordinary user whoever runs the test. An installed
  // program's directory is not the user's to write in, and one that cannot
  // be entered leaves the program in the directory it was started in; a
  // current directory the system does not tell does not keep the program
  // out of its own.
  void aProgramDirectoryThatCannotBeWrittenIsNotEntered() {
    struct Case {
      const char* what;
      const char* refused;  // the start of the refused call
      bool in_program_dir;
    };
    // The refused text is matched against the start of a recorded call. The space at the end of
    // the first two closes the call's name before its argument; CurrentDirectory is recorded
    // without one.
    const Case cases[] = {
        {"installed: no permission", "MayCreateIn ", false},
        {"the program directory cannot be entered", "ChangeDirectory ", false},
        {"the current directory is not told", "CurrentDirectory", true},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
      QTemporaryDir runtime, started_in, program_dir;
      // Starting from a third directory, neither the old one nor the program's, shows whether the
      // move took place or was left out.
      QDir::setCurrent(started_in.path());
      SharedData data;
      data.AppDir = program_dir.path().toStdString();
      RecordingDesktop desktop;
      InstanceLock lock(runtime.filePath("mirn.lock"));
      // Calls that do not match still reach the system, so a move that is allowed changes the real
      // current directory, which is checked below.
      FaultyFileStore files(SystemFileStore());
      files.fail_calls_starting = c.refused;
      files.fail_error = EACCES;

      std::unique_ptr<MirnWnd> window = StartMirn(data, desktop, lock, files);

      QVERIFY2(window != nullptr, c.what);
      QVERIFY2(QDir::currentPath() ==
                   QDir(c.in_program_dir ? program_dir.path() : started_in.path()).canonicalPath(),
               c.what);
      QVERIFY2(desktop.messages.empty(), c.what);
      QVERIFY2(std::find(files.calls.begin(), files.calls.end(), "CurrentDirectory") !=
                   files.calls.end(),
               "the start asks the store where it was started");
      // Goes back before the temporary directories are removed at the end of this pass; otherwise
      // the process would stand in a deleted directory.
      QDir::setCurrent(before);
    }
  }

  void aSecondStartIsRefusedBeforeAnyWindow() {
    QTemporaryDir runtime;
    InstanceLock running(runtime.filePath("mirn.lock"));
    QVERIFY(running.TryAcquire());

    SharedData data;
    RecordingDesktop desktop;
    // Two lock objects on one path stand for two instances, so the lock must refuse a second
    // holder even within one process.
    InstanceLock second(runtime.filePath("mirn.lock"));
    const int windows_before = VisibleWindows();

    std::unique_ptr<MirnWnd> window = StartMirn(data, desktop, second);

    QVERIFY(window == nullptr);
    QCOMPARE(VisibleWindows(), windows_before);
    QCOMPARE(desktop.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(desktop.messages[0].text),
             QString("二重に起動されました。終了します。"));
    QCOMPARE(desktop.messages[0].icon, MessageIcon::kExclamation);
    QCOMPARE(desktop.messages[0].buttons, MessageButtons::kOk);
    QCOMPARE(desktop.messages[0].title, std::string("Mirn"));
    // Taking a lock already held succeeds, so this fails if the refused start had released it or
    // taken it over.
    QVERIFY2(running.TryAcquire(), "the running instance keeps its lock");
  }

  // A second start without files tells the running instance, whose windows
  // come forward, as well as saying that it runs.
  void aSecondStartWithoutFilesCallsTheRunningOneForward() {
    QTemporaryDir runtime;
    InstanceLock running(runtime.filePath("mirn.lock"));
    QVERIFY(running.TryAcquire());
    // The socket name is derived from the lock's path, so the second start can find the server
    // knowing nothing but its own lock.
    FileHandOffServer server(HandOffSocketName(running.path()));
    QVERIFY(server.listening());
    QSignalSpy called(&server, &FileHandOffServer::filesReceived);

    SharedData data;
    RecordingDesktop desktop;
    InstanceLock second(runtime.filePath("mirn.lock"));
    std::unique_ptr<MirnWnd> window = StartMirn(data, desktop, second);

    QVERIFY(window == nullptr);
    QCOMPARE(desktop.MessageTexts(), std::vector<std::string>{"二重に起動されました。終了します。"});
    // StartMirn has already returned, but the server lives in this thread and needs the event loop
    // to receive the call, so the check waits. The empty file list in the signal is what marks a
    // call without files.
    QTRY_COMPARE(called.count(), 1);
    QVERIFY(called[0][0].value<std::vector<std::string>>().empty());
  }

  // A lock that cannot be taken is told as what it is, and the program starts.
  void anUnusableLockIsReportedAndTheStartGoesOn() {
    QTemporaryDir scratch;
    QFile file(scratch.filePath("not-a-directory"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SharedData data;
    RecordingDesktop desktop;
    // A path below an ordinary file cannot be opened by anyone, root included, so the failure does
    // not depend on who runs the test.
    InstanceLock lock(scratch.filePath("not-a-directory/mirn.lock"));
    const QString before = QDir::currentPath();

    std::unique_ptr<MirnWnd> window = StartMirn(data, desktop, lock);

    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(desktop.messages.size(), std::size_t{1});
    const QString text = QString::fromStdString(desktop.messages[0].text);
    QCOMPARE(text.section('\n', 0, 0), QString(kLockUnusableMessage));
    QCOMPARE(text.section('\n', 1, 1), QString("ロックファイルのディレクトリがありません。"));
    // The message is the general text, then the reason, then the path. This takes everything from
    // the third line on, so nothing may follow the path.
    QCOMPARE(text.section('\n', 2), scratch.filePath("not-a-directory/mirn.lock"));
    QCOMPARE(desktop.messages[0].icon, MessageIcon::kExclamation);
    QDir::setCurrent(before);
  }

  // The default lock: the runtime directory when it is private, else the
  // user's cache directory; without either, no lock at all (never /tmp).
  void theDefaultLockLivesInAPlaceOfTheUsersOwn() {
    const QByteArray saved_runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray saved_cache = qgetenv("XDG_CACHE_HOME");
    const QByteArray saved_home = qgetenv("HOME");
    QTemporaryDir runtime, cache;
    // QTemporaryDir makes a directory for its owner alone, so it is opened to others here to stop
    // counting as private. The lock must then land in mirn/mirn.lock under the cache directory.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    {
      // The block releases both locks before the variables change. The second lock finds the same
      // default path by itself and meets the first.
      InstanceLock first;
      QCOMPARE(first.Acquire(), LockState::kHeld);
      QVERIFY(QFile::exists(cache.filePath("mirn/mirn.lock")));
      QVERIFY(!QFile::exists(runtime.filePath("mirn.lock")));
      InstanceLock second;
      QCOMPARE(second.Acquire(), LockState::kOtherInstance);
    }
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    // HOME goes too, since the cache directory can still be found from it when XDG_CACHE_HOME is
    // unset.
    qunsetenv("HOME");
    InstanceLock nowhere;
    QCOMPARE(nowhere.Acquire(), LockState::kUnusable);
    QCOMPARE(QString::fromStdString(nowhere.problem()),
             QString("ホームディレクトリが分かりません（HOME が設定されていません）。"));
    RestoreEnv("XDG_RUNTIME_DIR", saved_runtime);
    RestoreEnv("XDG_CACHE_HOME", saved_cache);
    RestoreEnv("HOME", saved_home);
  }

  void aKilledInstanceDoesNotBlockTheNextStart() {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("mirn.lock");
    const pid_t child = ::fork();
    if (child == 0) {
      // The child kills itself while holding the lock, so no destructor or exit handler can
      // release it. If it cannot take the lock it exits with 3, and WIFSIGNALED below is then
      // false.
      InstanceLock lock(path);
      ::_exit(lock.TryAcquire() ? (::raise(SIGKILL), 0) : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    // The file outlives the killed process, so the next start must not take its mere presence as a
    // running instance.
    QVERIFY(QFile::exists(path));

    InstanceLock next(path);
    QVERIFY(next.TryAcquire());
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::MainWindowTest)
#include "main_window_test.moc"
