// The file chooser driven as a user drives it, through the launchers: each
// test runs ChooseFile and acts on the dialog while it is up.
#include "dialogs/file_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <unistd.h>

#include "widgets/twips.h"
#include "core/choose/choose_file.h"
#include "core/choose/file_types.h"
#include "core/commands/start_conversion.h"
#include "core/windows/help_requests.h"
#include "tests/support/faulty_file_store.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

// The owner window's rectangle in twips, handed to each launcher call. The layout test gives the
// same rectangle to CenterForm, so a change here moves the expected position along with the actual
// one.
const WindowRect kMainWindow{1500, 1500, 9435, 5220};

// The helpers below find controls by object name, so these names are part of what the tests rely
// on: renaming a control in the dialog breaks the lookup, even if it still looks and behaves the
// same.
QLineEdit* NameBox(QWidget* d) { return Child<QLineEdit>(d, "txtFileName"); }
QListWidget* Files(QWidget* d) { return Child<QListWidget>(d, "filFiles"); }
QTreeWidget* Dirs(QWidget* d) { return Child<QTreeWidget>(d, "dirDirs"); }
QComboBox* Types(QWidget* d) { return Child<QComboBox>(d, "combFiletype"); }

// Asks the process for its directory, not the dialog or its file store, so a test sees whether
// entering a folder really changed what relative names refer to.
std::string Cwd() { return fs::current_path().string(); }

// Reads the bytes as UTF-8. A CP932 name would not survive this, which is why the tests on such
// names compare std::string values instead.
QString Q(const std::string& bytes) { return QString::fromStdString(bytes); }

// The chooser's dialog while it is loaded (shown or hidden), else null.
FileDlg* LoadedDialog() {
  // topLevelWidgets also returns hidden windows, so a dialog that OK has only hidden is still
  // found here. With several dialogs loaded, the first one met is returned.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<FileDlg*>(window)) return dialog;
  }
  return nullptr;
}

}  // namespace

// The usual course of a test is to build a chooser, hand a step to a launcher that blocks while
// the dialog is up, copy what the step sees into locals, and compare these after the launcher
// returns. The comparisons stay outside the steps because a failing QCOMPARE returns only from the
// lambda it stands in: the dialog would stay up and the test would carry on.
class FileDlgTest : public QObject {
  Q_OBJECT

 private:
  // A folder of the test's own, made the current directory:
  //   DATA.CSV b.csv c.txt d.TXT e.mrs .hidden.csv, and the folders sub/ (x.csv) and Zeta/
  void MakeFolder() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    // The names mix upper and lower case and include a dot file. The pattern *.csv is thus
    // expected to give b.csv and DATA.CSV, in that order: matching and sorting ignore case, and
    // .hidden.csv is left out.
    for (const char* name : {"DATA.CSV", "b.csv", "c.txt", "d.TXT", "e.mrs", ".hidden.csv"}) {
      scratch_->Write(name, "a,b\r\n");
    }
    fs::create_directory(scratch_->path() / "sub");
    scratch_->Write("sub/x.csv", "x\r\n");
    fs::create_directory(scratch_->path() / "Zeta");
    // The current directory belongs to the whole process, and the dialog opens its lists there. It
    // has to be set before a test opens a dialog.
    fs::current_path(scratch_->path());
    // Tests compare this string with Cwd(), which returns a path with symbolic links resolved, so
    // the scratch path must not run through a link.
    folder_ = scratch_->path().string();
  }

  // Runs the source chooser with one step and returns the chosen name. A cancelled dialog and an
  // empty result both come back as "", so a test that must tell them apart also looks at
  // data_.FileDlgCancelled.
  std::string ChooseSource(FileDlgChooser& chooser, ModalSteps::Step step) {
    // The step has to be registered before ChooseFile is called, since that call does not return
    // until the dialog is closed.
    ModalSteps steps({std::move(step)});
    const std::string result =
        ChooseFile(data_, chooser, ChooserMode::kSource, kMainWindow, desktop_).value_or("");
    // QVERIFY returns without a value and cannot be used in a function that returns a string. The
    // failure is noted here and cleanup() turns it into a failed test.
    if (!steps.Done() || steps.Stuck()) undriven_ = true;
    return result;
  }

  // Owns the folder on disk; folder_ is a plain copy of its path, used to build expected values.
  std::unique_ptr<ScratchDir> scratch_;
  std::string folder_;
  // The state the launchers and the dialog share. Tests set the previous file name or the mode
  // here before the dialog opens and read the chosen names and flags from it afterwards.
  SharedData data_;
  RecordingDesktop desktop_;
  bool undriven_ = false;  // a dialog came up that no step closed, or a step did not run

 private slots:
  // Qt Test runs this before each test function and before each row of a data-driven one, so no
  // names, messages or directory changes carry over from one row to the next.
  void init() {
    data_ = SharedData();
    data_.AppDir = "/opt/mirn";
    desktop_ = RecordingDesktop();
    undriven_ = false;
    MakeFolder();
  }
  void cleanup() {
    // Reports what ChooseSource could only note. Tests that build their own ModalSteps do not set
    // this flag and have to check Done() and Stuck() themselves.
    QVERIFY(!undriven_);
    // Step out of the scratch folder before its owner is destroyed, so that the process is not
    // left with a current directory inside a folder that is going away.
    fs::current_path("/");
    scratch_.reset();
  }

  // Collects everything in one showing of the dialog: first the window's own properties, then the
  // Tab order, then the access keys. Cancel ends the step, as the result does not matter here.
  void layoutCaptionsAndFocusOrder() {
    FileDlgChooser chooser(data_, desktop_);
    QStringList focus_order;
    QStringList access_keys;
    QString caption;
    QSize size;
    QPoint position;
    ChooseSource(chooser, [&](QWidget* d) {
      caption = d->windowTitle();
      size = d->size();
      position = d->pos();
      QWidget* w = NameBox(d);
      w->setFocus();
      // The name is noted before Tab is pressed, so the eight rounds record the name box itself
      // and the seven controls after it. Where the last Tab leads is not recorded.
      for (int i = 0; i < 8; ++i) {
        focus_order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      // These letters belong to labels, as in "ファイル名(&N):", and pressing one moves the focus to
      // the control that the label names. Alt+H is left out because it presses a button instead;
      // the help test covers it.
      for (Qt::Key key : {Qt::Key_N, Qt::Key_D, Qt::Key_V, Qt::Key_T}) {
        QTest::keyClick(d, key, Qt::AltModifier);
        access_keys << QApplication::focusWidget()->objectName();
      }
      Child<QPushButton>(d, "cmdCancel")->click();
    });

    QCOMPARE(caption, QString("変換元ファイル指定"));
    QCOMPARE(size, QSize(551, 302));
    // CenterForm works in twips, so the pixel size is converted before the call and the position
    // back after it. The screen comes from the recording desktop, which keeps the result
    // independent of the machine running the test.
    const WindowRect centred = CenterForm(kMainWindow, {0, 0, Twips(551), Twips(302)}, desktop_.Screen());
    QCOMPARE(position, QPoint(Px(centred.left), Px(centred.top)));
    QCOMPARE(focus_order, (QStringList{"txtFileName", "filFiles", "dirDirs", "drvDrives", "cmdOk",
                                       "cmdCancel", "combFiletype", "cmdHelp"}));
    QCOMPARE(access_keys, (QStringList{"txtFileName", "dirDirs", "drvDrives", "combFiletype"}));
  }

  // Builds the dialog directly, without a launcher, so the texts checked are those of a freshly
  // loaded form before any caption, type list or file name is given to it.
  void controlsAtTheirPlaces() {
    FileDlg dialog(data_, desktop_);
    struct Control {
      const char* name;
      QRect twips;
      const char* text;
    };
    // Positions and sizes are in twips. A null text marks a control whose text is not compared in
    // the loop; the drive list and the directory label are checked separately below it.
    const Control controls[] = {
        {"lblFileName", {180, 240, 1935, 315}, "ファイル名(&N):"},
        {"txtFileName", {180, 540, 2715, 405}, "*.csv"},
        {"filFiles", {180, 1080, 2715, 2190}, nullptr},
        {"lblFileType", {180, 3480, 2715, 315}, "ファイル形式(&T):"},
        {"combFiletype", {180, 3840, 2715, 390}, nullptr},
        {"lblDirectories", {3300, 240, 2355, 315}, "ディレクトリ(&D):"},
        {"lblCurrentDir", {3300, 600, 2295, 315}, nullptr},
        {"dirDirs", {3300, 1020, 2775, 2130}, nullptr},
        {"lblDrives", {3300, 3420, 2715, 315}, "ドライブ(&V):"},
        {"drvDrives", {3300, 3840, 2775, 390}, nullptr},
        {"cmdOk", {6540, 180, 1515, 495}, "OK"},
        {"cmdCancel", {6540, 780, 1515, 495}, "ｷｬﾝｾﾙ"},
        {"cmdHelp", {6600, 1560, 1455, 495}, "ﾍﾙﾌﾟ(&H)"},
    };
    for (const Control& c : controls) {
      QWidget* widget = Child<QWidget>(&dialog, c.name);
      QCOMPARE(widget->geometry(), TwipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
      if (c.text == nullptr) continue;
      QString text;
      // QWidget has no text of its own, so each class that has one is tried in turn. A control of
      // some other class would leave the text empty and fail the comparison.
      if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
      if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
      QCOMPARE(text, QString::fromUtf8(c.text));
    }
    // Being the default button is what lets Enter in the name box act as OK, which many of the
    // other tests use.
    QVERIFY(Child<QPushButton>(&dialog, "cmdOk")->isDefault());
    QCOMPARE(Texts(Child<QComboBox>(&dialog, "drvDrives")), QStringList{"/"});
    // The label's visible text is compared here, so the scratch path has to be short enough to
    // fit. Other tests read the tool tip, which holds the full path even when the label shortens
    // it.
    QCOMPARE(Child<QLabel>(&dialog, "lblCurrentDir")->text(), Q(folder_));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  }

  // The conversion mode decides the first type entry and with it the starting pattern: comma mode
  // gives *.csv, TAB mode *.txt. The remaining entries are the same for both. The TAB row also
  // expects d.TXT, so case is ignored for this pattern too.
  void sourceChooserFirstUse_data() {
    QTest::addColumn<ConvMode>("conv_mode");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");
    const QStringList extra{"Excel ブック(*.xlsx)", "OpenDocument スプレッドシート(*.ods)",
                            "Excel 97-2003 ブック(*.xls)", "vCard 連絡先(*.vcf)"};
    QTest::newRow("comma") << kCommaMode
                           << QStringList{"テキスト(*.csv)", "全ファイル(*.*)"} + extra
                           << "*.csv" << QStringList{"b.csv", "DATA.CSV"};
    QTest::newRow("TAB") << kTabMode << QStringList{"テキスト(*.txt)", "全ファイル(*.*)"} + extra
                         << "*.txt" << QStringList{"c.txt", "d.TXT"};
  }
  void sourceChooserFirstUse() {
    QFETCH(ConvMode, conv_mode);
    QFETCH(QStringList, types);
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);
    data_.ConvMode = conv_mode;
    FileDlgChooser chooser(data_, desktop_);
    QStringList shown_types, shown_files, shown_dirs;
    int selected = -1;
    QString name_box;
    bool focus_in_name_box = false;
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      shown_types = Texts(Types(d));
      selected = Types(d)->currentIndex();
      name_box = NameBox(d)->text();
      shown_files = Texts(Files(d));
      shown_dirs = Texts(Dirs(d));
      focus_in_name_box = QApplication::focusWidget() == NameBox(d);
      // Enter without typing confirms whatever the box holds. The pattern with its asterisk passes
      // the name check and is returned as it stands.
      QTest::keyClick(NameBox(d), Qt::Key_Return);  // Enter at once
    });
    QCOMPARE(shown_types, types);
    QCOMPARE(selected, 0);
    QCOMPARE(name_box, pattern);
    QCOMPARE(shown_files, files);
    QVERIFY(focus_in_name_box);
    QStringList dirs;
    const std::vector<std::string> chain = PathFromRoot(folder_);
    // Builds the expected tree, where each entry is indented by one space per level. If the folder
    // is /tmp/ab, the chain is /, /tmp and /tmp/ab, giving "/", " tmp" and "  ab"; its subfolders
    // then get three spaces.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      dirs << QString(static_cast<int>(i), ' ') +
                  (i == 0 ? QString("/") : Q(fs::path(chain[i]).filename().string()));
    }
    // sub stands before Zeta because folders, too, are sorted without regard to case; by byte
    // value the capital Z would come first.
    dirs << QString(static_cast<int>(chain.size()), ' ') + "sub"
         << QString(static_cast<int>(chain.size()), ' ') + "Zeta";
    QCOMPARE(shown_dirs, dirs);
    QCOMPARE(Q(result), pattern);  // the pattern itself is the chosen name
    QVERIFY(!data_.FileDlgCancelled);
  }

  // Uses its own ModalSteps because ChooseSource is tied to the source mode. The source name
  // DATA.CSV leads to the proposal DATA.mrs, while the list is still filtered by *.mrs and so
  // shows e.mrs.
  void destChooserTypesFollowTheSelection() {
    data_.SrcFileName = "DATA.CSV";
    FileDlgChooser chooser(data_, desktop_);
    QStringList types;
    QString proposed;
    QStringList first_files, second_files, third_files;
    QString after_second, after_third;
    ModalSteps steps({[&](QWidget* d) {
      types = Texts(Types(d));
      proposed = NameBox(d)->text();
      first_files = Texts(Files(d));
      Types(d)->setFocus();
      // Moving to another type puts that type's pattern into the name box, replacing the proposed
      // name, and lists the files again at once, without the choice being confirmed.
      QTest::keyClick(Types(d), Qt::Key_Down);
      after_second = NameBox(d)->text();
      second_files = Texts(Files(d));
      QTest::keyClick(Types(d), Qt::Key_Down);
      after_third = NameBox(d)->text();
      third_files = Texts(Files(d));
      NameBox(d)->setFocus();
      NameBox(d)->clear();
      // The name matches no listed file: a destination may be new, and characters outside ASCII
      // are accepted by the check on typed names.
      CommitText(NameBox(d), "名簿.mrs");
      QTest::keyClick(NameBox(d), Qt::Key_Return);
    }});
    const std::string result =
        ChooseFile(data_, chooser, ChooserMode::kDest, kMainWindow, desktop_).value_or("");
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(types, (QStringList{"テキスト(*.mrs)", "テキスト(*.csv)", "全ファイル(*.*)",
                                 "vCard (*.vcf)", "vCard 2.1 Shift-JIS (*.vcf)",
                                 "CSV UTF-8 (*.csv)"}));
    QCOMPARE(proposed, QString("DATA.mrs"));
    QCOMPARE(first_files, QStringList{"e.mrs"});
    QCOMPARE(after_second, QString("*.csv"));
    QCOMPARE(second_files, (QStringList{"b.csv", "DATA.CSV"}));
    QCOMPARE(after_third, QString("*.*"));
    // *.* takes in every visible file but no folders and not the dot file. With case ignored,
    // d.TXT sorts before DATA.CSV because the dot comes before the letter a.
    QCOMPARE(third_files, (QStringList{"b.csv", "c.txt", "d.TXT", "DATA.CSV", "e.mrs"}));
    QCOMPARE(Q(result), QString("名簿.mrs"));
  }

  void theNameCheckRefusesAndSelectsTheName() {
    FileDlgChooser chooser(data_, desktop_);
    bool still_shown = false, focus_in_box = false;
    QString selected;
    int selection_start = -1;
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      NameBox(d)->clear();
      QTest::keyClicks(NameBox(d), "my file.csv");
      // The space makes the name invalid. Enter must then show the message and leave the dialog
      // open with the whole name selected, ready to be typed over.
      QTest::keyClick(NameBox(d), Qt::Key_Return);
      still_shown = d->isVisible();
      focus_in_box = QApplication::focusWidget() == NameBox(d);
      selected = NameBox(d)->selectedText();
      selection_start = NameBox(d)->selectionStart();
      // No clear() comes first, on purpose: the result is exactly my_file.csv only if the refused
      // name was selected and the focus was in the box. No such file exists, so existence is not
      // part of the check.
      QTest::keyClicks(NameBox(d), "my_file.csv");  // typing replaces the selection
      Child<QPushButton>(d, "cmdOk")->click();
    });
    QVERIFY(still_shown);
    QVERIFY(focus_in_box);
    QCOMPARE(selected, QString("my file.csv"));
    QCOMPARE(selection_start, 0);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{"ファイル名が正しくありません．"});
    QCOMPARE(desktop_.messages[0].icon, MessageIcon::kExclamation);
    QCOMPARE(desktop_.messages[0].title, std::string("Mirn"));
    QCOMPARE(result, std::string("my_file.csv"));
  }

  void anEmptyNameDisablesOk() {
    FileDlgChooser chooser(data_, desktop_);
    // Each flag starts at the opposite of what is expected, so a step that never ran cannot pass
    // for a good one.
    bool enabled_when_empty = true, shown_after_enter = false, enabled_again = false;
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      NameBox(d)->clear();
      enabled_when_empty = Child<QPushButton>(d, "cmdOk")->isEnabled();
      // With OK disabled, Enter must do nothing: the dialog stays up, and one typed letter is
      // enough to enable the button again.
      QTest::keyClick(NameBox(d), Qt::Key_Return);
      shown_after_enter = d->isVisible();
      QTest::keyClicks(NameBox(d), "a");
      enabled_again = Child<QPushButton>(d, "cmdOk")->isEnabled();
      QTest::keyClick(NameBox(d), Qt::Key_Return);
    });
    QVERIFY(!enabled_when_empty);
    QVERIFY(shown_after_enter);
    QVERIFY(enabled_again);
    QCOMPARE(result, std::string("a"));
  }

  void enterADirectoryAndDoubleClickAFile() {
    FileDlgChooser chooser(data_, desktop_);
    QString label, name_box_after_enter;
    QStringList files_in_sub;
    std::string cwd_in_sub;
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      QTest::keyClicks(NameBox(d), "typed-before");
      // Entering a folder does several things at once: it changes the process's directory, updates
      // the label, lists the new files and puts the pattern back in the name box, dropping what
      // was typed.
      DoubleClick(Dirs(d), "sub");
      label = Child<QLabel>(d, "lblCurrentDir")->toolTip();
      name_box_after_enter = NameBox(d)->text();
      files_in_sub = Texts(Files(d));
      cwd_in_sub = Cwd();
      DoubleClick(Files(d), "x.csv");
    });
    const std::string sub = folder_ + "/sub";
    QCOMPARE(label, Q(sub));
    QCOMPARE(name_box_after_enter, QString("*.csv"));
    QCOMPARE(files_in_sub, QStringList{"x.csv"});
    QCOMPARE(cwd_in_sub, sub);
    QCOMPARE(result, std::string("x.csv"));  // a bare name, read relative to the current directory
    QCOMPARE(Cwd(), sub);
    QVERIFY(!data_.FileDlgCancelled);
    // OK hides the dialog without unloading it, unlike Cancel, so it is still found after the
    // launcher has returned.
    QVERIFY(LoadedDialog() != nullptr && !LoadedDialog()->isVisible());
  }

  void clickingAFilePutsOnlyItsName() {
    FileDlgChooser chooser(data_, desktop_);
    QString after_click, after_key;
    ChooseSource(chooser, [&](QWidget* d) {
      Click(Files(d), "DATA.CSV");
      after_click = NameBox(d)->text();
      // The list reads b.csv, DATA.CSV, so Up from the clicked entry lands on b.csv. Both the
      // click and the key change the name box without closing the dialog.
      QTest::keyClick(Files(d), Qt::Key_Up);
      after_key = NameBox(d)->text();
      Child<QPushButton>(d, "cmdCancel")->click();
    });
    QCOMPARE(after_click, QString("DATA.CSV"));
    QCOMPARE(after_key, QString("b.csv"));
  }

  void theDirectoryListGoesUpAndEntersOnEnter() {
    FileDlgChooser chooser(data_, desktop_);
    std::string after_up, after_enter;
    QStringList up_files;
    const std::string parent = fs::path(folder_).parent_path().string();
    const QString folder_name = Q(fs::path(folder_).filename().string());
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      // The tree also holds the folders above the current one, so going up is a double-click on
      // the parent's entry rather than a separate command.
      DoubleClick(Dirs(d), Q(fs::path(parent).filename().string()));
      after_up = Cwd();
      Dirs(d)->setFocus();
      // Selecting the entry does not enter it; the Enter that follows does. The default button
      // would otherwise take that key and close the dialog with the pattern as its result.
      Dirs(d)->setCurrentItem(Entry(Dirs(d), folder_name));
      QTest::keyClick(Dirs(d), Qt::Key_Return);  // enters, does not press OK
      after_enter = Cwd();
      up_files = Texts(Files(d));
      QTest::keyClick(NameBox(d), Qt::Key_Return);
    });
    QCOMPARE(after_up, parent);
    QCOMPARE(after_enter, folder_);
    QCOMPARE(up_files, (QStringList{"b.csv", "DATA.CSV"}));
    QCOMPARE(result, std::string("*.csv"));
  }

  void okOnlyHidesTheNextUseStartsWhereItEnded() {
    FileDlgChooser chooser(data_, desktop_);
    // A QPointer becomes null when its object is destroyed. Comparing two of them therefore shows
    // that the dialog lived on between the uses, which plain addresses could not, as a new dialog
    // might reuse the old one's memory.
    QPointer<FileDlg> first, second;
    QString label;
    QStringList types, files;
    QString name_box;
    // One step for each dialog, in order: the source chooser takes the first, the destination
    // chooser the second. Done() can hold only after both launchers have run.
    ModalSteps steps({
        [&](QWidget* d) {
          first = qobject_cast<FileDlg*>(d);
          DoubleClick(Dirs(d), "sub");
          DoubleClick(Files(d), "x.csv");
        },
        [&](QWidget* d) {
          second = qobject_cast<FileDlg*>(d);
          label = Child<QLabel>(d, "lblCurrentDir")->toolTip();
          types = Texts(Types(d));
          files = Texts(Files(d));
          name_box = NameBox(d)->text();
          QTest::keyClick(NameBox(d), Qt::Key_Return);
        },
    });
    ChooseSourceFile(data_, chooser, kMainWindow, desktop_);
    QCOMPARE(data_.SrcFileName, std::string("x.csv"));
    // x.csv holds the single line "x". It exists only in sub/, so a count of one shows that the
    // bare name was opened from there.
    QCOMPARE(data_.SrcLineCount(), std::size_t{1});  // read relative to the directory chosen
    ChooseDestFile(data_, chooser, kMainWindow, desktop_);

    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(!first.isNull());
    QCOMPARE(second.data(), first.data());  // the same dialog, only hidden in between
    QCOMPARE(label, Q(folder_ + "/sub"));
    QCOMPARE(types, (QStringList{"テキスト(*.mrs)", "テキスト(*.csv)", "全ファイル(*.*)",
                                 "vCard (*.vcf)", "vCard 2.1 Shift-JIS (*.vcf)",
                                 "CSV UTF-8 (*.csv)"}));
    // sub/ has no .mrs file, so the list is empty, yet the name proposed from x.csv is still
    // x.mrs.
    QCOMPARE(files, QStringList{});
    QCOMPARE(name_box, QString("x.mrs"));
    QCOMPARE(data_.DstFileName, std::string("x.mrs"));
    QCOMPARE(Cwd(), folder_ + "/sub");
    QVERIFY(desktop_.messages.empty());
  }

  // Each row is another way to give up. All must have the same outcome: an empty result, the
  // cancelled flag set and the dialog destroyed.
  void cancelUnloads_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close command") << "close";
    QTest::newRow("Enter on the focused cancel button") << "enter";
  }
  void cancelUnloads() {
    QFETCH(QString, how);
    FileDlgChooser chooser(data_, desktop_);
    QPointer<FileDlg> first;
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      first = qobject_cast<FileDlg*>(d);
      DoubleClick(Dirs(d), "sub");
      if (how == "button") Child<QPushButton>(d, "cmdCancel")->click();
      if (how == "esc") QTest::keyClick(NameBox(d), Qt::Key_Escape);
      if (how == "close") d->close();
      if (how == "enter") {
        QPushButton* cancel = Child<QPushButton>(d, "cmdCancel");
        cancel->setFocus();
        // Enter has to press the focused Cancel button and not the default OK, which would return
        // the pattern and leave the flag unset.
        QTest::keyClick(cancel, Qt::Key_Return);
      }
    });
    QCOMPARE(result, std::string());
    QVERIFY(data_.FileDlgCancelled);
    QVERIFY(first.isNull());
    QVERIFY(LoadedDialog() == nullptr);
    QCOMPARE(Cwd(), folder_ + "/sub");  // the current directory stays where the user left it

    // The next use is a fresh load on that directory.
    QString label, name_box;
    // The first use left the flag set. The second must clear it before its dialog appears, which
    // is why it is read inside the step and starts out true here.
    bool cancelled_at_show = true;
    const std::string second = ChooseSource(chooser, [&](QWidget* d) {
      cancelled_at_show = data_.FileDlgCancelled;
      label = Child<QLabel>(d, "lblCurrentDir")->toolTip();
      name_box = NameBox(d)->text();
      QTest::keyClick(NameBox(d), Qt::Key_Return);
    });
    QVERIFY(!cancelled_at_show);
    QCOMPARE(label, Q(folder_ + "/sub"));
    QCOMPARE(name_box, QString("*.csv"));
    QCOMPARE(second, std::string("*.csv"));
  }

  void aDirectoryRemovedMeanwhileIsReported() {
    FileDlgChooser chooser(data_, desktop_);
    std::string cwd_after;
    QString label_after;
    QStringList dirs_before, dirs_after;
    const std::string gone = folder_ + "/Zeta";
    const std::string result = ChooseSource(chooser, [&](QWidget* d) {
      dirs_before = Texts(Dirs(d));
      // The folder is removed after the dialog has listed it, so its entry is still there to be
      // double-clicked. The failed attempt must change neither the directory nor the list, which
      // goes on showing Zeta.
      fs::remove(gone);
      DoubleClick(Dirs(d), "Zeta");
      cwd_after = Cwd();
      label_after = Child<QLabel>(d, "lblCurrentDir")->toolTip();
      dirs_after = Texts(Dirs(d));
      DoubleClick(Files(d), "b.csv");  // still usable
    });
    QCOMPARE(desktop_.MessageTexts(),
             std::vector<std::string>{"ディレクトリを開けません．" + gone +
                                      "\n指定されたディレクトリが見つかりません。"});
    QCOMPARE(desktop_.messages[0].icon, MessageIcon::kExclamation);
    QCOMPARE(cwd_after, folder_);
    QCOMPARE(label_after, Q(folder_));
    QCOMPARE(dirs_after, dirs_before);
    QCOMPARE(result, std::string("b.csv"));
  }

  // The mode the launcher passes decides, whatever the caption says: the
  // pattern of the first type entry and the source's own controls.
  void theModeNotTheCaptionDecides() {
    struct Case {
      const char* caption;
      ChooserMode mode;
      QString pattern;
      bool source_controls;
    };
    // The first two cases cross caption and mode, and the third has no caption. If the dialog
    // judged by its title, the first two would give each other's pattern and controls.
    const Case cases[] = {
        {kSourceChooserTitle, ChooserMode::kDest, "*.mrs", false},
        {kDestChooserTitle, ChooserMode::kSource, "*.csv", true},
        {"", ChooserMode::kSource, "*.csv", true},
    };
    for (const Case& c : cases) {
      // Each case gets a chooser of its own, as LoadedDialog returns the first dialog it meets and
      // has to find this case's.
      FileDlgChooser chooser(data_, desktop_);
      chooser.SetCaption(c.caption, c.mode);
      // The entry "first" contains no pattern, so the one that appears in the name box must come
      // from the mode.
      chooser.AddFileType("first");
      chooser.SelectFileType(0);
      FileDlg* d = LoadedDialog();
      QVERIFY2(d != nullptr, c.caption);
      // No launcher runs here, so the dialog is shown without blocking. This is needed because
      // isVisible() is false for the controls of a window that is not shown.
      d->show();
      QVERIFY2(d->windowTitle() == QString::fromUtf8(c.caption), c.caption);
      QVERIFY2(NameBox(d)->text() == c.pattern, c.caption);
      QVERIFY2(Child<QCheckBox>(d, "chkHeading")->isVisible() == c.source_controls, c.caption);
      QVERIFY2(Child<QComboBox>(d, "combRules")->isVisible() == c.source_controls, c.caption);
    }
  }

  // The system refuses the directory as it refuses an ordinary user,
  // whoever runs the test: its listing, or the change into it once it was
  // read. Either is told as a directory that cannot be opened, and the
  // lists stay.
  void aDirectoryWithoutPermissionIsReported() {
    // Entering a folder takes two calls to the store, and each pass refuses one of them. The
    // desktop is renewed each time so that exactly one message is expected per pass.
    for (const char* refused : {"ListDirectory ", "ChangeDirectory "}) {
      desktop_ = RecordingDesktop();
      FaultyFileStore files(SystemFileStore());
      // Calls are matched by the start of their text, operation first and then the path, so only
      // the named operation on Zeta fails and the rest reach the real file system.
      files.fail_calls_starting = refused + folder_ + "/Zeta";
      files.fail_error = EACCES;
      // The store is declared before the chooser that is given it, so it is destroyed after it.
      FileDlgChooser chooser(data_, desktop_, nullptr, files);
      std::string cwd_after;
      QString label_after;
      QStringList files_after;
      ChooseSource(chooser, [&](QWidget* d) {
        DoubleClick(Dirs(d), "Zeta");
        cwd_after = Cwd();
        label_after = Child<QLabel>(d, "lblCurrentDir")->toolTip();
        files_after = Texts(Files(d));
        Child<QPushButton>(d, "cmdCancel")->click();
      });
      QVERIFY2(desktop_.MessageTexts() ==
                   std::vector<std::string>{"ディレクトリを開けません．" + folder_ +
                                            "/Zeta\nアクセスが拒否されました。"},
               refused);
      QVERIFY2(cwd_after == folder_, refused);
      QVERIFY2(label_after == Q(folder_), refused);
      QVERIFY2(files_after == (QStringList{"b.csv", "DATA.CSV"}), refused);
    }
  }

  // A previous source in another directory lists that directory, unless the
  // store refuses to enter it: then the lists stay, and the name box still
  // names the file in full.
  void aPreviousSourceElsewhereListsItsDirectoryWhenItCanBeEntered() {
    struct Case {
      const char* what;
      bool refused;
      std::string label;
      QStringList files;
    };
    const Case cases[] = {
        {"entered", false, folder_ + "/sub", {"x.csv"}},
        {"refused", true, folder_, {"b.csv", "DATA.CSV"}},
    };
    for (const Case& c : cases) {
      FaultyFileStore files(SystemFileStore());
      if (c.refused) files.fail_calls_starting = "ChangeDirectory " + folder_ + "/sub";
      files.fail_error = EACCES;
      FileDlgChooser chooser(data_, desktop_, nullptr, files);
      // The source name is a full path, and the dialog uses its folder as the starting point. The
      // name box keeps the full path even when that folder was entered, where the bare name would
      // do.
      data_.SrcFileName = folder_ + "/sub/x.csv";
      QString label, name_box;
      QStringList listed;
      std::string cwd_after;
      ChooseSource(chooser, [&](QWidget* d) {
        label = Child<QLabel>(d, "lblCurrentDir")->toolTip();
        listed = Texts(Files(d));
        name_box = NameBox(d)->text();
        cwd_after = Cwd();
        Child<QPushButton>(d, "cmdCancel")->click();
      });
      QVERIFY2(label == Q(c.label), c.what);
      QVERIFY2(listed == c.files, c.what);
      QVERIFY2(cwd_after == c.label, c.what);
      QVERIFY2(name_box == Q(folder_ + "/sub/x.csv"), c.what);
      // A refusal while opening is silent, unlike one that follows a double-click: the user has
      // not asked to go there.
      QVERIFY2(desktop_.messages.empty(), c.what);
      // The first case leaves the process in sub/. The second expects the lists of the scratch
      // folder, so it has to start from there again.
      fs::current_path(folder_);
    }
  }

  // A current directory the store does not tell opens the lists at the root.
  void anUntoldCurrentDirectoryOpensTheListsAtTheRoot() {
    FaultyFileStore files(SystemFileStore());
    files.fail_calls_starting = "CurrentDirectory";
    FileDlgChooser chooser(data_, desktop_, nullptr, files);
    QString label;
    QStringList dirs;
    ChooseSource(chooser, [&](QWidget* d) {
      label = Child<QLabel>(d, "lblCurrentDir")->toolTip();
      dirs = Texts(Dirs(d));
      Child<QPushButton>(d, "cmdCancel")->click();
    });
    QCOMPARE(label, QString("/"));
    QVERIFY(!dirs.isEmpty());
    QCOMPARE(dirs.front(), QString("/"));
    // One leading space marks a folder directly below the root. Either name is enough, as the test
    // cannot know what else the machine has there.
    QVERIFY2(dirs.contains(" tmp") || dirs.contains(" usr"), "the root's own folders");
    // Falling back to the root concerns only what the lists show; the process stays in the
    // directory it was in.
    QCOMPARE(Cwd(), folder_);
  }

  // Only a click, a double-click or a keyboard move in the file list changes
  // the name box; the list getting the focus does not.
  void theFocusInTheFileListNamesNothing() {
    FileDlgChooser chooser(data_, desktop_);
    data_.SrcFileName = "b.csv";  // a previous source
    QString after_tab, after_typed_tab, after_down;
    ModalSteps steps({
        [&](QWidget* d) {
          NameBox(d)->setFocus();
          // Tab leads from the name box to the file list. It is tried with the previous source's
          // name and then with a typed one, and neither may be replaced; the Down key, being the
          // user's own move, does replace it.
          QTest::keyClick(NameBox(d), Qt::Key_Tab);
          after_tab = NameBox(d)->text();
          NameBox(d)->setFocus();
          NameBox(d)->clear();
          QTest::keyClicks(NameBox(d), "typed.csv");
          QTest::keyClick(NameBox(d), Qt::Key_Tab);
          after_typed_tab = NameBox(d)->text();
          QTest::keyClick(Files(d), Qt::Key_Down);
          after_down = NameBox(d)->text();
          // Confirmed from the list: it has the focus when the dialog hides.
          DoubleClick(Files(d), "b.csv");
        },
    });
    ChooseSourceFile(data_, chooser, kMainWindow, desktop_);
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(after_tab, QString("b.csv"));
    QCOMPARE(after_typed_tab, QString("typed.csv"));
    QCOMPARE(after_down, QString("DATA.CSV"));  // the user's move onto the first entry
    QCOMPARE(data_.SrcFileName, std::string("b.csv"));

    // The destination chooser comes up with the focus back in the file list,
    // which lists e.mrs: the proposed name stays.
    QString proposed;
    ModalSteps dest({[&](QWidget* d) {
      // Lets pending focus events run before the box is read, so that a name put there late by the
      // file list would be noticed.
      QTest::qWait(50);
      proposed = NameBox(d)->text();
      QTest::keyClick(d, Qt::Key_Return);
    }});
    ChooseDestFile(data_, chooser, kMainWindow, desktop_);
    QVERIFY(dest.Done() && !dest.Stuck());
    QCOMPARE(proposed, QString("b.mrs"));
    QCOMPARE(data_.DstFileName, std::string("b.mrs"));
  }

  // A listed name is the file system's own: its bytes reach the open even
  // when they are not UTF-8, and the check for typed names never refuses it.
  void listedNamesKeepTheirBytesAndPass_data() {
    // The bytes on disk and the text shown are separate columns, since CP932 bytes are not valid
    // UTF-8 and the list has to decode them. In CP932 the second byte of 表 is 5C, the code of the
    // backslash, so that name also shows that no byte is taken for a separator. The last two rows
    // have characters that a typed name may be refused for.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("double_click");
    QTest::newRow("CP932 name, double-click") << QByteArray::fromStdString(Sjis("名簿.csv"))
                                              << QString("名簿.csv") << true;
    QTest::newRow("CP932 name, click and Enter") << QByteArray::fromStdString(Sjis("表計算.csv"))
                                                 << QString("表計算.csv") << false;
    QTest::newRow("space") << QByteArray("名簿 2024.csv") << QString("名簿 2024.csv") << false;
    QTest::newRow("comma, plus, semicolon") << QByteArray("a,b+c;d.csv")
                                            << QString("a,b+c;d.csv") << true;
  }
  void listedNamesKeepTheirBytesAndPass() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, double_click);
    const std::string name = bytes.toStdString();
    scratch_->Write(name, "x,y\r\n");
    FileDlgChooser chooser(data_, desktop_);
    QStringList listed;
    ModalSteps steps({
        [&](QWidget* d) {
          listed = Texts(Files(d));
          if (double_click) {
            DoubleClick(Files(d), shown);
          } else {
            Click(Files(d), shown);
            QTest::keyClick(Files(d), Qt::Key_Return);
          }
        },
        [&](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); },
    });
    ChooseSourceFile(data_, chooser, kMainWindow, desktop_);
    QVERIFY(listed.contains(shown));
    // Compared as bytes: the shown text encoded again as UTF-8 would name a different file, and
    // the open would fail.
    QCOMPARE(data_.SrcFileName, name);
    QVERIFY(!data_.SrcOpenFailed);
    QCOMPARE(data_.SrcLineCount(), std::size_t{1});
    QVERIFY(desktop_.messages.empty());

    // The proposed destination keeps the bytes of the source's name too.
    ChooseDestFile(data_, chooser, kMainWindow, desktop_);
    QVERIFY(steps.Done() && !steps.Stuck());
    // The expected name keeps everything before the dot: a,b+c;d.csv becomes a,b+c;d.mrs. Each
    // row's name has a single dot, so cutting at the first one is enough.
    QCOMPARE(data_.DstFileName, name.substr(0, name.find('.')) + ".mrs");
    QVERIFY(desktop_.messages.empty());
  }

  void aTypedNameIsStillChecked() {
    scratch_->Write("名簿 2024.csv", "x\r\n");
    FileDlgChooser chooser(data_, desktop_);
    bool still_shown = false;
    ChooseSource(chooser, [&](QWidget* d) {
      Click(Files(d), "名簿 2024.csv");
      // Untouched, the listed name would pass despite its space. One edit ends that exemption, and
      // the same space now has the name refused.
      QTest::keyClicks(NameBox(d), "x");  // edited: now a typed name
      QTest::keyClick(NameBox(d), Qt::Key_Return);
      still_shown = d->isVisible();
      Child<QPushButton>(d, "cmdCancel")->click();
    });
    QVERIFY(still_shown);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{"ファイル名が正しくありません．"});
  }

  void aLongDirectoryShowsItsEnd() {
    const fs::path deep = scratch_->path() / "a-rather-long-folder-name" / "another-long-one" / "最後";
    fs::create_directories(deep);
    // The dialog takes its directory when it is built, so the change has to come first.
    fs::current_path(deep);
    FileDlg dialog(data_, desktop_);
    auto* label = Child<QLabel>(&dialog, "lblCurrentDir");
    QCOMPARE(label->toolTip(), Q(deep.string()));
    QVERIFY2(label->text().endsWith("/最後"), qPrintable(label->text()));
    // U+2026 is the ellipsis. It stands at the start because the path is shortened from the left,
    // which keeps the folder the user is in readable; the tool tip still gives the whole path.
    QVERIFY(label->text().startsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
  }

  // Tab onto an empty file list and onto the directory list: each shows
  // that it has the focus.
  void theFocusShowsInTheListsTabReaches() {
    fs::current_path(folder_ + "/Zeta");  // an empty folder: no file to list
    FileDlgChooser chooser(data_, desktop_);
    QStringList unseen;
    ChooseSource(chooser, [&](QWidget* d) {
      NameBox(d)->setFocus();
      // The order follows the Tab order, files and then directories, because each round presses
      // Tab just once from where the focus is.
      for (QWidget* control : {static_cast<QWidget*>(Files(d)), static_cast<QWidget*>(Dirs(d))}) {
        // The picture is taken before the focus arrives and compared with one taken after.
        // Identical pictures mean the user could not see where the focus went, even though
        // hasFocus() is true.
        const QImage before = control->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (!control->hasFocus() || control->grab().toImage() == before) unseen << control->objectName();
      }
      Child<QPushButton>(d, "cmdCancel")->click();
    });
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
  }

  void theHelpButtonOpensTheContents() {
    FileDlgChooser chooser(data_, desktop_);
    bool still_shown = false;
    ChooseSource(chooser, [&](QWidget* d) {
      QTest::keyClick(d, Qt::Key_H, Qt::AltModifier);
      // An access key animates the click: it lands a moment later.
      static_cast<void>(QTest::qWaitFor([&] { return !desktop_.help.empty(); }));
      // The outcome of the wait is ignored above because the count checked below fails anyway if
      // no help request came. Help must also leave the dialog open.
      still_shown = d->isVisible();
      Child<QPushButton>(d, "cmdCancel")->click();
    });
    QVERIFY(still_shown);
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    // The path is built from the AppDir that init() sets, so the two have to be changed together.
    QCOMPARE(desktop_.help[0].help_file, HelpFilePath("/opt/mirn"));
    QCOMPARE(desktop_.help[0].command, HelpCommand::kIndex);
    QCOMPARE(desktop_.help[0].data, 0u);
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::FileDlgTest)
#include "file_dlg_test.moc"
