// The main window's commands: the conversion items up to both file choices,
// the help items, the about item and the release of help when it closes.
#include "app/mirn_wnd.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "widgets/window_bounds.h"
#include "core/platform/help_requests.h"
#include "dialogs/file_dlg.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

// The chooser's type list in its own order, so a comparison with it also checks the order of the
// entries.
QStringList Types(QWidget* d) { return Texts(Child<QComboBox>(d, "combFiletype")); }

QString NameBox(QWidget* d) { return Child<QLineEdit>(d, "txtFileName")->text(); }

// Return is typed in the name box, so the chooser takes whatever name stands there, be it a
// proposed or a typed one.
void Enter(QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); }

void DoubleClickFile(QWidget* d, const QString& name) {
  DoubleClick(Child<QListWidget>(d, "filFiles"), name);
}

// Runs the command bound to a menu item. The tests check Done() directly after this call, so the
// ModalSteps that answer the command's choosers must be set up before it. A misspelt item name
// ends the whole run through qFatal instead of calling trigger() on a null pointer.
void Trigger(QWidget& window, const char* item) {
  auto* action = window.findChild<QAction*>(item);
  if (action == nullptr) qFatal("no menu item %s", item);
  action->trigger();
}

// What a chooser showed at one moment. The strings are copies, so they can be compared after the
// chooser has closed.
struct Showing {
  QString caption;
  QStringList types;
  QString name_box;
};

Showing Look(QWidget* d) { return {d->windowTitle(), Types(d), NameBox(d)}; }

}  // namespace

// The tests share the three members below, and init() renews them before each test and each data
// row. Every test makes its own window over data_ and desktop_, then reads from these two what the
// command left behind.
class MirnWndTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  RecordingDesktop desktop_;

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    // Copies under the bare names, so a test may delete or rewrite them without touching the test
    // data.
    for (const char* name : {"meibo.csv", "meibo.txt"}) {
      scratch_->Write(name, testing::ReadBytes(std::string(MIRN_TEST_DATA_DIR "/") + name));
    }
    // The tests name files without a folder ("meibo.csv", "missing.csv"), which works only while
    // the scratch folder is the current directory.
    fs::current_path(scratch_->path());
    data_ = SharedData();
    // Set after the reset, which would otherwise wipe it. The help test expects its help file
    // under this folder.
    data_.AppDir = "/opt/mirn";
    desktop_ = RecordingDesktop();
  }
  void cleanup() {
    // Leaves the scratch folder before its owner is destroyed, so the process does not stay in a
    // directory that may be gone.
    fs::current_path("/");
    scratch_.reset();
  }

  // Each row gives the item, the mode it sets and the type expected first in the source chooser;
  // the five types after it are the same for both rows.
  void conversionChoosesSourceAndDestination_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<ConvMode>("mode");
    QTest::addColumn<QString>("source_type");
    QTest::addColumn<QString>("source");
    QTest::newRow("CSV") << "mnuFConvert0" << kCommaMode << "テキスト(*.csv)" << "meibo.csv";
    QTest::newRow("TAB") << "mnuFConvert1" << kTabMode << "テキスト(*.txt)" << "meibo.txt";
  }
  void conversionChoosesSourceAndDestination() {
    QFETCH(QString, item);
    QFETCH(ConvMode, mode);
    QFETCH(QString, source_type);
    QFETCH(QString, source);
    MirnWnd window(data_, desktop_);
    window.show();
    Showing source_showing, dest_showing;
    QPoint dest_at;
    WindowRect centred;
    int mode_when_shown = -1;
    // The steps only record, and the comparisons follow later: a failing QCOMPARE inside a lambda
    // would return from that lambda alone and let the test run on. The mode is read while the
    // source chooser is open, which shows that it is set before the choice and not after.
    ModalSteps steps({
        [&](QWidget* d) {
          source_showing = Look(d);
          mode_when_shown = static_cast<int>(data_.ConvMode);
          DoubleClickFile(d, source);
        },
        [&](QWidget* d) {
          // Shown before, so its frame is known: centred over the main window.
          dest_at = d->pos();
          centred = CenterForm(Bounds(window), Bounds(*d), desktop_.Screen());
          dest_showing = Look(d);
          Enter(d);
        },
    });
    Trigger(window, item.toUtf8().constData());

    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(mode_when_shown, static_cast<int>(mode));
    QCOMPARE(source_showing.caption, QString("変換元ファイル指定"));
    QCOMPARE(source_showing.types,
             (QStringList{source_type, "全ファイル(*.*)", "Excel ブック(*.xlsx)",
                          "OpenDocument スプレッドシート(*.ods)", "Excel 97-2003 ブック(*.xls)",
                          "vCard 連絡先(*.vcf)"}));
    QCOMPARE(dest_showing.caption, QString("変換先ファイル指定"));
    // The proposal is the source name with its extension replaced: meibo.csv and meibo.txt both
    // give meibo.mrs. Enter accepts it unchanged, hence the same DstFileName below.
    QCOMPARE(dest_showing.name_box, QString("meibo.mrs"));
    QCOMPARE(dest_at, QPoint(Px(centred.left), Px(centred.top)));
    QCOMPARE(data_.SrcFileName, source.toStdString());
    // The expected count comes from the original file's bytes, so no number of records is fixed
    // here.
    const std::string bytes = testing::ReadBytes(MIRN_TEST_DATA_DIR "/" + source.toStdString());
    QCOMPARE(data_.SrcLineCount(), SourceLines::FromBytes(bytes).count());
    QCOMPARE(data_.DstFileName, std::string("meibo.mrs"));
    QVERIFY(!data_.SrcOpenFailed);
    QVERIFY(desktop_.messages.empty());
  }

  void cancellingTheSourceEndsTheCommand() {
    MirnWnd window(data_, desktop_);
    window.show();
    ModalSteps steps({[&](QWidget* d) { Child<QPushButton>(d, "cmdCancel")->click(); }});
    Trigger(window, "mnuFConvert1");
    QVERIFY(steps.Done() && !steps.Stuck());
    // The mode stays set after a cancel, while the source name and its lines stay empty.
    QCOMPARE(data_.ConvMode, kTabMode);
    QCOMPARE(data_.SrcFileName, std::string());
    QCOMPARE(data_.SrcLineCount(), std::size_t{0});
    QVERIFY(data_.FileDlgCancelled);
  }

  void aSourceThatCannotBeOpenedEndsAfterTheMessage() {
    MirnWnd window(data_, desktop_);
    window.show();
    data_.SrcOpenFailed = true;  // from an earlier command: reset by this one
    ModalSteps steps({[&](QWidget* d) {
      auto* box = Child<QLineEdit>(d, "txtFileName");
      // keyClicks adds to the text already in the box, so a proposed name has to go first.
      box->clear();
      QTest::keyClicks(box, "missing.csv");
      Enter(d);
    }});
    Trigger(window, "mnuFConvert0");
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(desktop_.MessageTexts(),
             std::vector<std::string>{"ファイルが開けません．missing.csv\nファイルが見つかりません。"});
    QVERIFY(data_.SrcOpenFailed);
    QCOMPARE(data_.DstFileName, std::string());
  }

  // Four choosers in turn: source, cancelled destination, source again, destination.
  void aCancelledDestinationStartsAgainFromTheSource() {
    MirnWnd window(data_, desktop_);
    window.show();
    Showing again;
    ModalSteps steps({
        [&](QWidget* d) { DoubleClickFile(d, "meibo.csv"); },
        [&](QWidget* d) {
          fs::remove("meibo.csv");  // so that the second reading can be told apart
          scratch_->Write("meibo.csv", "one,record\r\n");
          Child<QPushButton>(d, "cmdCancel")->click();
        },
        [&](QWidget* d) {
          again = Look(d);
          // The name of the first choice is still in the box, so Enter alone chooses the rewritten
          // file. Its one line gives the count of 1 below.
          Enter(d);
        },
        [&](QWidget* d) { Enter(d); },
    });
    Trigger(window, "mnuFConvert0");
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(again.caption, QString("変換元ファイル指定"));
    QCOMPARE(again.name_box, QString("meibo.csv"));
    QCOMPARE(data_.SrcLineCount(), std::size_t{1});
    QCOMPARE(data_.DstFileName, std::string("meibo.mrs"));
    // The flag follows the last chooser: the earlier cancel no longer shows once the second
    // destination is accepted.
    QVERIFY(!data_.FileDlgCancelled);
  }

  void helpItemsAndClosing() {
    MirnWnd window(data_, desktop_);
    window.show();
    Trigger(window, "mnuHContents");
    Trigger(window, "mnuHSearch");  // bound to nothing
    Trigger(window, "mnuHHowto");
    window.close();
    // Three items and the closing make three requests, since mnuHSearch adds none: contents at 0,
    // how-to at 1, closing at 2.
    QCOMPARE(desktop_.help.size(), std::size_t{3});
    QCOMPARE(desktop_.help[0].help_file, HelpFilePath("/opt/mirn"));
    QCOMPARE(desktop_.help[0].command, HelpCommand::kIndex);
    QCOMPARE(desktop_.help[1].help_file, std::string());
    QCOMPARE(desktop_.help[1].command, HelpCommand::kHelpOnHelp);
    QCOMPARE(desktop_.help[2].command, HelpCommand::kQuit);
    for (const auto& request : desktop_.help) QCOMPARE(request.data, 0u);
  }

  void closingReleasesHelpAlsoWhenItWasNeverOpened() {
    MirnWnd window(data_, desktop_);
    window.show();
    window.close();
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].command, HelpCommand::kQuit);
  }

  void theAboutItemOpensTheBoxModally() {
    MirnWnd window(data_, desktop_);
    window.show();
    QString name, mode_line;
    bool modal = false;
    // The box is read while it is open, and the click on Command1 comes last because it ends the
    // box.
    ModalSteps steps({[&](QWidget* box) {
      name = box->objectName();
      modal = box->isModal();
      mode_line = Child<QLabel>(box, "Label5")->text();
      Child<QPushButton>(box, "Command1")->click();
    }});
    Trigger(window, "mnuHAbout");
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(name, QString("about"));
    QVERIFY(modal);
    QCOMPARE(mode_line, QString("386エンハンスド モード"));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::MirnWndTest)
#include "mirn_wnd_test.moc"
