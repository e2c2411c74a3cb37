// Nothing done to the user's files unseen, as a user meets it in the windows:
// the heading choice shown and changed in the assignment window, drops that
// never move a file, the named formats dialog by keyboard, input-method text
// in overwrite mode, the destination that is the source or one of the
// program's own files, an installed program's start folder, the destination
// chooser's folder, records wider than the window and the chooser's check
// box caption.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/mirn_wnd.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "assign/frm_mirn.h"
#include "assign/heading_bar.h"
#include "core/platform/build_info.h"
#include "core/commands/item_commands.h"
#include "core/assignment/item_lists.h"
#include "core/commands/reading_settings.h"
#include "dialogs/file_dlg.h"
#include "tests/support/assignment_window.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/support/window_folder.h"
#include "tests/gui/window_test.h"

namespace mirn {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

namespace {

// The destination chooser: confirms the proposed name.
ModalSteps::Step ConfirmDestination() {
  return [](QWidget* chooser) {
    QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
  };
}

QString Counter(QWidget* window) { return Child<QLabel>(window, "LblRecCnt")->text(); }

QStringList Names(QWidget* window) {
  QStringList names;
  // The name part, before the column (the end marker has none).
  for (const QString& text : Texts(Child<QListWidget>(window, "List1"))) {
    names << text.section(": [", 0, 0);
  }
  return names;
}

void ClickCheckBox(QCheckBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Keys as the focus widget of the active modal window gets them.
void Keys(std::initializer_list<int> keys) {
  for (const int key : keys) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  }
}

// A drag event whose proposed action is `proposed`, as a file manager
// proposes a move.
template <typename Event>
struct Proposing : Event {
  Proposing(QPointF at, Qt::DropActions offered, const QMimeData* mime, Qt::DropAction proposed)
      : Event(at.toPoint(), offered, mime, Qt::LeftButton, {}) {
    this->m_defaultAction = proposed;
    this->m_dropAction = proposed;
  }
};
template <>
struct Proposing<QDropEvent> : QDropEvent {
  Proposing(QPointF at, Qt::DropActions offered, const QMimeData* mime, Qt::DropAction proposed)
      : QDropEvent(at, offered, mime, Qt::LeftButton, {}) {
    m_defaultAction = proposed;
    m_dropAction = proposed;
  }
};

// A store of the formats «F01» (columns 2, 1) and «F02» (column 1).
std::string TwoFormats() {
  return "[Mirn]\r\ntitles=06050500F0101F02\r\n00=name1     02name2     01\r\n"
         "01=only      01\r\n";
}

}  // namespace

class WindowSafetyTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  std::string state_file_;
  SharedData data_;
  RecordingDesktop desktop_;

  // `mirn FILE` (or a recent source, or a drop: one path) on `name`.
  FrmMirn* OpenFromCommandLine(MirnWnd& window, const std::string& name) {
    ModalSteps steps({ConfirmDestination()});
    window.convertSource(scratch_->File(name), kCommaMode);
    if (!steps.Done() || steps.Stuck()) return nullptr;
    return window.findChild<FrmMirn*>("frmMirn");
  }

 private slots:
  void init() { state_file_ = EnterWindowFolder(scratch_, data_, desktop_); }
  void cleanup() { LeaveWindowFolder(scratch_); }

  // A large source stays mapped and each record is read from it as it is
  // shown: once the file shrinks under the window, the next record shown
  // says so, once, and the conversion is refused.
  void aSourceThatShrinksUnderTheWindowIsSaidToHaveChanged() {
    std::string bytes = "\xEF\xBB\xBF";
    while (bytes.size() < (std::size_t{20} << 20)) bytes += "山田,太郎\r\n";
    const std::string file = scratch_->Write("large.csv", bytes);
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    FrmMirn* window = OpenFromCommandLine(main_window, "large.csv");
    QVERIFY(window != nullptr);
    auto* scroll = Child<QScrollBar>(window, "HScroll1");
    QTest::keyClick(scroll, Qt::Key_End);
    const std::size_t told = desktop_.messages.size();
    QVERIFY(::truncate(file.c_str(), 4096) == 0);
    QTest::keyClick(scroll, Qt::Key_Home);
    QTest::keyClick(scroll, Qt::Key_End);
    const std::vector<std::string> texts = desktop_.MessageTexts();
    QCOMPARE(texts.size(), told + 1);
    QCOMPARE(QString::fromStdString(texts.back()),
             QString::fromStdString("変換元ファイルが、読み込んだ後で変更されました。\n" + file));
    QCOMPARE(desktop_.messages.back().icon, MessageIcon::kExclamation);
  }

  // A remembered choice applied on a path without the source chooser is
  // shown in the window, and undone there in one step.
  void theRememberedHeadingIsShownAndChangedInTheWindow() {
    scratch_->Write("list.csv", Sjis("名前,電話\r\n山田,03-1234-5678\r\n佐藤,06-1111-2222\r\n"));
    QVERIFY(RememberHeading(true).ok());
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    FrmMirn* window = OpenFromCommandLine(main_window, "list.csv");
    QVERIFY(window != nullptr);
    auto* box = Child<QCheckBox>(window, "ChkHeading");
    auto* note = Child<QLabel>(window, "LblHeadingNote");
    QVERIFY(box->isVisible() && box->isChecked());
    QCOMPARE(box->text(), QString("先頭行は見出し(&E)"));
    QCOMPARE(note->text(), QString::fromUtf8(kHeadingTakenNote));
    QCOMPARE(Counter(window), QString("No.   1/   2"));
    QCOMPARE(Names(window), (QStringList{"名前      ", "電話      ", "----End Of List---"}));

    // Off: record 1 is a record again, the names and the counter follow at
    // once, and the window says that record 1 looks like headings.
    QVERIFY(QTest::qWaitForWindowActive(window));
    ClickCheckBox(box);
    QVERIFY(!box->isChecked());
    // The record shown stays in view: it is record 2 now.
    QCOMPARE(Counter(window), QString("No.   2/   3"));
    QCOMPARE(Names(window), (QStringList{"項目01    ", "項目02    ", "----End Of List---"}));
    QTest::keyClick(Child<QScrollBar>(window, "HScroll1"), Qt::Key_Left);
    QCOMPARE(Counter(window), QString("No.   1/   3"));
    QCOMPARE(Texts(Child<QListWidget>(window, "List2")).first(), QString("[ 1] : 名前"));
    QCOMPARE(note->text(), QString::fromUtf8(kLooksLikeHeadingsNote));
    QVERIFY(desktop_.messages.empty());  // said in the window, not in a box
    QVERIFY(ReadBytes(state_file_).find("heading=0") != std::string::npos);

    // One undo step brings the choice back with its names.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(box->isChecked());
    QCOMPARE(Counter(window), QString("No.   1/   2"));
    QCOMPARE(Names(window), (QStringList{"名前      ", "電話      ", "----End Of List---"}));
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!box->isChecked());
    QCOMPARE(Counter(window), QString("No.   2/   3"));

    // Alt+E takes it again, and 確定 writes the data records only.
    QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(box->isChecked());  // the button's own short press
    QTest::mouseClick(Child<QPushButton>(window, "CmdOkButton"), Qt::LeftButton);
    QCOMPARE(ReadBytes("list.mrs"),
             Sjis("\"山田\",\"03-1234-5678\"\r\n\"佐藤\",\"06-1111-2222\"\r\n"));
    // None of it touched the named formats' file: its backup is not spent.
    QCOMPARE(ReadBytes("Mirn.ini"), std::string("[Mirn]\r\ntitles=00\r\n"));
    QVERIFY(!fs::exists("Mirn.ini.bak"));
  }

  // A new conversion while a dialog of the assignment window waits never
  // pulls the window from under the dialog: the dialog comes to the front.
  void aNewConversionWaitsForTheOpenDialog() {
    scratch_->Write("a.csv", "a,b\r\n");
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    QPointer<FrmMirn> window = OpenFromCommandLine(main_window, "a.csv");
    QVERIFY(window != nullptr);
    bool asked = true;
    ModalSteps steps({[&](QWidget* editor) {
      QCOMPARE(editor->objectName(), QString("frmItem"));
      main_window.convertSource(scratch_->File("a.csv"), kCommaMode);
      asked = !desktop_.messages.empty();
      QVERIFY(editor->isVisible());
      QTest::mouseClick(Child<QPushButton>(editor, "CmdCanselButton"), Qt::LeftButton);
    }});
    QTest::mouseClick(Child<QPushButton>(window, "CmdPatternSetButton"), Qt::LeftButton);
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(!asked);
    QVERIFY(window != nullptr && window->isVisible());
  }

  // Names the user gave stay when the choice changes; the window's own follow.
  void namesTheUserTypedStay() {
    AssignmentWindow w(Sjis("氏名,住所\r\n山田,東京\r\n"));
    auto* box = Child<QCheckBox>(w.window, "ChkHeading");
    QVERIFY(!box->isChecked());
    QCOMPARE(Child<QLabel>(w.window, "LblHeadingNote")->text(),
             QString::fromUtf8(kLooksLikeHeadingsNote));
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    w.ClickEntry("List1", 0);
    w.Click("CmdDeleteButton");  // the assignment is no longer the one built
    ClickCheckBox(box);
    QCOMPARE(Names(w.window), (QStringList{"住所      ", "----End Of List---"}));
    QCOMPARE(Child<QLabel>(w.window, "LblRecCnt")->text(), QString("No.   1/   1"));
    QTest::keyClick(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Names(w.window), (QStringList{"項目02    ", "----End Of List---"}));
    QVERIFY(!box->isChecked());
  }

  // A source of the heading line alone: taken, no record is left to show;
  // given back, it is the one record again.
  void aHeadingLineAloneLeavesNoRecord() {
    AssignmentWindow w(Sjis("名前,電話\r\n"));
    auto* box = Child<QCheckBox>(w.window, "ChkHeading");
    ClickCheckBox(box);
    QVERIFY(box->isChecked());
    QCOMPARE(Counter(w.window), QString("No.   0/   0"));
    QCOMPARE(Texts(w.List("List2")), QStringList{"[--] : ///新規項目///"});
    QCOMPARE(Names(w.window), (QStringList{"名前      ", "電話      ", "----End Of List---"}));
    ClickCheckBox(box);
    QVERIFY(!box->isChecked());
    QCOMPARE(Counter(w.window), QString("No.   1/   1"));
    QCOMPARE(Names(w.window), (QStringList{"項目01    ", "項目02    ", "----End Of List---"}));
  }

  // A drag that offers a copy, a move and a link proposing the move gets a
  // copy back; one that offers only a move is refused.
  void aDropIsACopyNeverAMove_data() {
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("answered");
    const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("copy, move, link; move proposed") << all << int(Qt::MoveAction) << true
                                                    << int(Qt::CopyAction);
    QTest::newRow("move, link") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::MoveAction)
                                << true << int(Qt::LinkAction);
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::MoveAction) << false << 0;
  }
  void aDropIsACopyNeverAMove() {
    QFETCH(int, offered);
    QFETCH(int, proposed);
    QFETCH(bool, accepted);
    QFETCH(int, answered);
    const std::string source = scratch_->Write("export.csv", Sjis("名前,住所\r\n山田,東京\r\n"));
    MirnWnd window(data_, desktop_);
    window.show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(source))});
    const auto actions = static_cast<Qt::DropActions>(offered);
    const auto move_proposed = static_cast<Qt::DropAction>(proposed);
    Proposing<QDragEnterEvent> enter(QPointF(10, 10), actions, &mime, move_proposed);
    QCOMPARE(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(&window, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    Proposing<QDragMoveEvent> move(QPointF(12, 12), actions, &mime, move_proposed);
    QApplication::sendEvent(&window, &move);
    QCOMPARE(move.isAccepted(), accepted);
    if (!accepted) return;
    QCOMPARE(int(enter.dropAction()), answered);
    QCOMPARE(int(move.dropAction()), answered);
    ModalSteps steps({ConfirmDestination()});
    Proposing<QDropEvent> drop(QPointF(12, 12), actions, &mime, move_proposed);
    QApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(int(drop.dropAction()), answered);
    QTRY_VERIFY(steps.Done());
    QVERIFY(fs::exists(source));
    // With the tick off, record 1 of the export is said to look like headings.
    auto* assignment = window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(assignment != nullptr);
    QVERIFY(!Child<QCheckBox>(assignment, "ChkHeading")->isChecked());
    QCOMPARE(Child<QLabel>(assignment, "LblHeadingNote")->text(),
             QString::fromUtf8(kLooksLikeHeadingsNote));
  }

  // The edit field of the named formats dialog follows a keyboard move in
  // its list as it follows a click, and OK acts on the name it shows. The
  // first Down chooses the entry the list stands on (F01), the second F02.
  void theNamedFormatsDialogByKeyboard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::newRow("typed, then a move") << "X" << 2;
    QTest::newRow("keyboard only") << "" << 2;
  }
  void theNamedFormatsDialogByKeyboard() {
    QFETCH(QString, typed);
    QFETCH(int, downs);
    AssignmentWindow w("a,b\r\n", kCommaMode, TwoFormats());
    QString edit_text;
    const bool shown = w.WithDialog("CmdWriteButton", [&](QWidget* dialog) {
      auto* edit = Child<QLineEdit>(dialog, "CmboPatternEdit");
      dialog->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
      if (!typed.isEmpty()) QTest::keyClicks(edit, typed);
      Keys({Qt::Key_Tab});
      QCOMPARE(QApplication::focusWidget()->objectName(), QString("CmboPatternList"));
      for (int i = 0; i < downs; ++i) Keys({Qt::Key_Down});
      edit_text = edit->text();
      Keys({Qt::Key_Tab});
      QCOMPARE(QApplication::focusWidget()->objectName(), QString("CmdOKButton"));
      Keys({Qt::Key_Space});
      QVERIFY(!dialog->isVisible());
    });
    QVERIFY(shown);
    // The move reached F02, the edit field shows it, and OK replaced F02's
    // definition by the assignment: no «X» is registered.
    QCOMPARE(edit_text, QString("F02"));
    QCOMPARE(ReadBytes(w.program_dir.File("Mirn.ini")),
             Sjis("[Mirn]\r\ntitles=06050500F0101F02\r\n00=name1     02name2     01\r\n"
                  "01=項目01    01項目02    02\r\n"));
  }

  // A typed name that differs from the entry still chosen is a new format.
  void okActsOnTheNameTheEditFieldShows() {
    AssignmentWindow w("a\r\n", kCommaMode, TwoFormats());
    w.WithDialog("CmdWriteButton", [&](QWidget* dialog) {
      auto* list = Child<QListWidget>(dialog, "CmboPatternList");
      auto* edit = Child<QLineEdit>(dialog, "CmboPatternEdit");
      ClickRow(list, 0);
      QCOMPARE(edit->text(), QString("F01"));
      edit->setText("F01b");  // as a paste would leave it, without an edit signal
      QTest::mouseClick(Child<QPushButton>(dialog, "CmdOKButton"), Qt::LeftButton);
    });
    QCOMPARE(ReadBytes(w.program_dir.File("Mirn.ini")),
             Sjis("[Mirn]\r\ntitles=0805050600F0101F0202F01b\r\n"
                  "00=name1     02name2     01\r\n01=only      01\r\n02=項目01    01\r\n"));
    // The name of an entry typed whole chooses that entry: F02 is replaced,
    // not registered a second time.
    w.WithDialog("CmdWriteButton", [&](QWidget* dialog) {
      QTest::keyClicks(Child<QLineEdit>(dialog, "CmboPatternEdit"), "F02");
      QTest::mouseClick(Child<QPushButton>(dialog, "CmdOKButton"), Qt::LeftButton);
    });
    QCOMPARE(ReadBytes(w.program_dir.File("Mirn.ini")),
             Sjis("[Mirn]\r\ntitles=0805050600F0101F0202F01b\r\n"
                  "00=name1     02name2     01\r\n01=項目01    01\r\n02=項目01    01\r\n"));
  }

  // Committed input-method text overwrites in overwrite mode as typed keys do.
  void inputMethodTextOverwrites_data() {
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<bool>("composed");  // each commit after a composition
    QTest::addColumn<QString>("expected");
    QTest::newRow("one at a time") << QStringList{"氏", "名"} << false << "氏名01    ";
    QTest::newRow("composed first") << QStringList{"氏", "名"} << true << "氏名01    ";
    QTest::newRow("two at once") << QStringList{"氏名"} << false << "氏名01    ";
    QTest::newRow("past the name") << QStringList{"住所", "番号", "欄"} << false << "住所番号欄   ";
  }
  void inputMethodTextOverwrites() {
    QFETCH(QStringList, commits);
    QFETCH(bool, composed);
    QFETCH(QString, expected);
    AssignmentWindow w("a,b\r\n");
    QString row1;
    w.WithDialog("CmdPatternSetButton", [&](QWidget* editor) {
      auto* box = Child<QLineEdit>(editor, "txtItemName_1");
      QCOMPARE(box->text(), QString("項目01    "));
      for (const QString& text : commits) {
        if (composed) {
          // Nothing is replaced while the text is composed.
          const QString before = box->text();
          QInputMethodEvent composing(text, {});
          QApplication::sendEvent(box, &composing);
          QCOMPARE(box->text(), before);
        }
        CommitText(box, text);
      }
      row1 = box->text();
      QTest::mouseClick(Child<QPushButton>(editor, "CmdOKButton"), Qt::LeftButton);
    });
    QCOMPARE(row1, expected);
    QVERIFY(Texts(w.List("List1")).first().startsWith(expected.trimmed()));
  }

  // 確定 onto the source itself asks the overwrite question, naming the
  // source; キャンセル leaves it as it was.
  void theOverwriteQuestionNamesTheSource() {
    AssignmentWindow w("a,b\r\n");
    const std::string source = w.program_dir.Write("same.csv", "a,b\r\n");
    w.data.SrcFileName = source;
    w.data.DstFileName = w.program_dir.File("./same.csv");
    w.desktop.answers = {MessageAnswer::kCancel};
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.MessageTexts(), std::vector<std::string>{kOverwriteSourceQuestion});
    QCOMPARE(w.desktop.messages[0].buttons, MessageButtons::kOkCancel);
    QCOMPARE(ReadBytes(source), std::string("a,b\r\n"));
    // Another existing file gets the question as it always was.
    w.desktop = RecordingDesktop();
    w.desktop.answers = {MessageAnswer::kCancel};
    w.data.DstFileName = w.program_dir.Write("other.mrs", "x");
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.MessageTexts(), std::vector<std::string>{kOverwriteQuestion});
  }

  // 確定 onto the settings file, its backup or lock, or the state file is
  // refused with a message, nothing asked and nothing written: the formats
  // stay.
  void theProgramsOwnFilesAreRefusedAsTheDestination() {
    const std::string ini = "[Mirn]\r\ntitles=0403" "00X\r\n00=item1       01\r\n";
    AssignmentWindow w("a,b\r\n", kCommaMode, ini);
    const std::string settings = w.data.IniFileName;
    QVERIFY(!settings.empty());
    const std::string state = testing::KeepStateIn(w.program_dir);
    for (const std::string& dest : {settings, settings + ".bak", settings + ".lock", state}) {
      w.desktop = RecordingDesktop();
      w.data.DstFileName = dest;
      w.Click("CmdOkButton");
      QCOMPARE(w.desktop.messages.size(), std::size_t{1});
      QVERIFY(w.desktop.messages[0].text.starts_with("変換先ファイルは"));
      QVERIFY(w.desktop.messages[0].text.ends_with("変換先にはできません。\n" + dest));
      QCOMPARE(w.desktop.messages[0].icon, MessageIcon::kExclamation);
    }
    QCOMPARE(ReadBytes(settings), ini);
    QVERIFY(!std::filesystem::exists(settings + ".bak"));
    QVERIFY(!std::filesystem::exists(state));
  }

  // An installed program, whatever may write to its folder (root may), works
  // in the folder it was started in: the first chooser lists that one.
  void anInstalledProgramStartsWhereItWasStarted() {
    data_.AppDir = kInstalledBinDir;
    scratch_->Write("here.csv", "a\r\n");
    InstanceLock lock(QString::fromStdString(scratch_->File("mirn.lock")));
    std::unique_ptr<MirnWnd> window = StartMirn(data_, desktop_, lock);
    QVERIFY(window != nullptr);
    QCOMPARE(fs::current_path().string(), scratch_->path().string());
    QStringList files;
    ModalSteps steps({[&](QWidget* d) {
      files = Texts(Child<QListWidget>(d, "filFiles"));
      Child<QPushButton>(d, "cmdCancel")->click();
    }});
    window->findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(files, QStringList{"here.csv"});
  }

  // The destination chooser lists the folder of the name it proposes.
  void theDestinationChooserListsTheProposedFolder() {
    fs::create_directory(scratch_->path() / "Downloads");
    const std::string source = scratch_->Write("Downloads/x.csv", "a,b\r\n");
    scratch_->Write("Downloads/old.mrs", "");
    scratch_->Write("home.mrs", "");
    MirnWnd window(data_, desktop_);
    window.show();
    QString name_box, folder;
    QStringList files;
    ModalSteps steps({[&](QWidget* d) {
      name_box = Child<QLineEdit>(d, "txtFileName")->text();
      files = Texts(Child<QListWidget>(d, "filFiles"));
      folder = Child<QTreeWidget>(d, "dirDirs")->currentItem()->text(0);
      Child<QPushButton>(d, "cmdCancel")->click();
    }});
    window.convertSource(source, kCommaMode);
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(name_box, QString::fromStdString(scratch_->File("Downloads/x.mrs")));
    QCOMPARE(folder, QString("Downloads"));
    QCOMPARE(files, QStringList{"old.mrs"});
  }

  // A record of more fields than the window can assign says so.
  void aWideRecordSaysHowManyFieldsItHas() {
    std::string wide;
    for (int i = 1; i <= 120; ++i) wide += (i > 1 ? "," : "") + std::to_string(i);
    AssignmentWindow w(wide + "\r\na,b\r\n");
    auto* note = Child<QLabel>(w.window, "LblFieldCount");
    QCOMPARE(note->text(), QString::fromStdString(WideRecordNote(120)));
    QVERIFY(note->text().contains("120") && note->text().contains("99"));
    QCOMPARE(w.List("List2")->count(), 100);  // columns 1 to 99 and "[--]"
    QTest::keyClick(w.Scroll(), Qt::Key_Right);  // record 2: two fields
    QCOMPARE(note->text(), QString());
  }

  // The source chooser's check box shows its whole caption, inside the chooser.
  void theChoosersCheckBoxShowsItsWholeCaption() {
    FileDlg dialog(data_, desktop_);
    dialog.setMode(ChooserMode::kSource);
    dialog.show();
    auto* box = Child<QCheckBox>(&dialog, "chkHeading");
    QVERIFY(box->isVisible());
    QVERIFY(box->width() >= box->sizeHint().width());
    QVERIFY(box->geometry().right() < dialog.width());
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::WindowSafetyTest)
#include "window_safety_test.moc"
