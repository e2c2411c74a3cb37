// The named formats dialog, driven through the field assignment window's
// "登録(&W)" and "読込(&R)" buttons as a user would, with the settings file
// checked byte for byte.
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <sstream>

#include "widgets/panel3d.h"
#include "assign/frm_mirn.h"
#include "cli/convert_command.h"
#include "core/formats/format_store.h"
#include "tests/support/widget_actions.h"
#include "tests/support/byte_difference.h"
#include "tests/support/command_run.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/gui/window_test.h"

namespace mirn {

using namespace testing;  // the fakes and the widget actions

namespace {

// 12-byte items of an assignment string.
std::string Item(const std::string& name10, const char* column) { return name10 + column; }

}  // namespace

// A test opens the main window over a prepared settings file, presses one of its buttons through
// WithDialog, and works the dialog from inside that call. Afterwards it compares the settings file
// and List1, which shows both what was stored and what reached the current assignment.
class FrmPatternTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> program_dir_;
  // The window uses this object and desktop_ directly. Open resets them by assignment, so their
  // addresses stay the same, and changes a test makes after Open take effect at the next click.
  SharedData data_;
  RecordingDesktop desktop_;
  QPointer<FrmMirn> window_;

  // Valid only after Open, which creates the directory. Each Open makes a new one, so a path kept
  // from before no longer names the current file.
  std::string IniFile() { return program_dir_->File("Mirn.ini"); }

  void Open(const std::string& source, const std::string& ini = "") {
    // The old window goes first, because the directory and data_ it works with are replaced in the
    // lines below.
    delete window_;
    program_dir_ = std::make_unique<ScratchDir>();
    // Written before the window is built, since the window looks at the store while opening, for
    // instance to decide whether CmdReadButton is enabled. With an empty `ini` no file is written
    // and the window starts its own.
    if (!ini.empty()) program_dir_->Write("Mirn.ini", ini);
    data_ = SharedData();
    data_.AppDir = program_dir_->path().string();
    data_.SrcLines = SourceLines::FromBytes(source);
    desktop_ = RecordingDesktop();
    window_ = new FrmMirn(data_, desktop_);
    window_->show();
  }
  QListWidget* List1() { return window_->findChild<QListWidget*>("List1"); }
  QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }
  // CmdNewItemButton inserts before the selected row, so after this click the new item ends up at
  // row 0, where the tests look for it.
  void ClickFirstItem() { ClickRow(List1(), 0); }

  // Presses `button` of the window and runs `steps` in the modal dialog it
  // opens; a dialog the steps leave open is cancelled.
  void WithDialog(const char* button, const std::function<void(QDialog*)>& steps) {
    // Set only when a dialog really appears. Without it, a button that opened nothing would skip
    // all the checks in `steps` and the test would still pass.
    bool ran = false;
    // Has to be in place before the click below, which doesn't return while the modal dialog is
    // open. Capturing by reference works because the steps run within this call.
    ModalSteps modal({[&](QWidget* window) {
      auto* dialog = qobject_cast<QDialog*>(window);
      if (dialog == nullptr) return;
      ran = true;
      // A failed check inside `steps` leaves only that lambda. Control comes back here, the dialog
      // is cancelled, and the test is still marked as failed.
      steps(dialog);
      // Ends the dialog's event loop when the steps left it open; otherwise the click would not
      // return. Steps that want to see the dialog close must check it themselves before this
      // point.
      if (dialog->isVisible()) dialog->reject();
    }});
    QTest::mouseClick(Button(button), Qt::LeftButton);
    // On failure this returns from the helper, not from the test, so the calling test goes on with
    // its next line.
    QVERIFY2(ran && !modal.Stuck(), "the dialog was shown");
  }
  static void Press(QDialog* dialog, const char* name) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton);
  }
  static void Pick(QDialog* dialog, int row) {
    ClickRow(dialog->findChild<QListWidget*>("CmboPatternList"), row);
  }
  static void Type(QDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("CmboPatternEdit");
    // A commit inserts at the cursor, so text already in the field has to go first or the new name
    // would be added to it.
    edit->clear();
    // Typed through the input method, as Japanese text is.
    QInputMethodEvent typing;
    typing.setCommitString(name);
    // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack
    // and the text is in the field when this returns.
    QApplication::sendEvent(edit, &typing);
  }
  static QStringList Names(QDialog* dialog) {
    return Texts(dialog->findChild<QListWidget*>("CmboPatternList"));
  }

  // A store of the formats «A社» (columns 2, 1) and «得意先» (column 3).
  std::string TwoFormats() {
    // Names are padded to ten bytes as counted in Shift-JIS, not in characters: 氏名 is four bytes
    // and gets six spaces, as does "code". The two digits in front of each name in the titles line
    // match the key of the line that holds its items, so 得意先 belongs to "01=".
    return Sjis("[Mirn]\r\ntitles=06050800A社01得意先\r\n") + "00=" +
           Item(Sjis("氏名      "), "02") + Item("code      ", "01") + "\r\n" + "01=" +
           Item("zip       ", "03") + "\r\n";
  }

 private slots:
  // Runs after each test and each data row. It closes the window before a following Open replaces
  // the state it uses.
  void cleanup() { delete window_; }

  void registerANewNameOnAnEmptyStore() {
    Open("a,b,c\r\n");
    QVERIFY(!Button("CmdReadButton")->isEnabled());
    // Nothing was written beforehand, so this file comes from opening the window itself. An empty
    // store is a file with an empty title list, not a missing file.
    QCOMPARE(ReadBytes(IniFile()), std::string("[Mirn]\r\ntitles=00\r\n"));
    ClickFirstItem();
    QTest::mouseClick(Button("CmdNewItemButton"), Qt::LeftButton);  // an item without source

    WithDialog("CmdWriteButton", [](QDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("書式の登録"));
      QCOMPARE(dialog->findChild<Panel3D*>("Panel3D2")->caption(),
               QString("登録書式名を入力または選択してください"));
      QCOMPARE(dialog->pos(), QPoint(287, 341));
      QVERIFY(Names(dialog).isEmpty());
      Type(dialog, "X");
      Press(dialog, "CmdOKButton");
      // Checked inside the steps, because WithDialog cancels a dialog that is still open. Here OK
      // must have closed it.
      QVERIFY(!dialog->isVisible());
    });

    QVERIFY(Button("CmdReadButton")->isEnabled());
    // The item without source is stored with the number of the extra row after the record's
    // fields: three fields, so 04. The items keep the order of List1, with the new one first.
    const std::string items = Sjis("新規項目  04項目01    01項目02    02項目03    03");
    QCOMPARE(ReadBytes(IniFile()), "[Mirn]\r\ntitles=040300X\r\n00=" + items + "\r\n");
    // The refresh after registering numbers the item without source.
    QCOMPARE(List1()->item(0)->text(), QString("新規項目  : [ 4] : ///新規項目///"));
  }

  void registerCancelledStillRefreshes() {
    Open("a\r\n");
    ClickFirstItem();
    QTest::mouseClick(Button("CmdNewItemButton"), Qt::LeftButton);
    WithDialog("CmdWriteButton", [](QDialog* dialog) { Press(dialog, "CmdCanselButton"); });
    // The record has one field, so the extra row is number 2. The item showed "--" before the
    // dialog and is numbered even though the dialog was cancelled.
    QCOMPARE(List1()->item(0)->text(), QString("新規項目  : [ 2] : ///新規項目///"));
    QCOMPARE(ReadBytes(IniFile()), std::string("[Mirn]\r\ntitles=00\r\n"));
  }

  void registerAThirdAndReplaceAnExistingFormat() {
    Open("p,q\r\n", TwoFormats());
    QVERIFY(Button("CmdReadButton")->isEnabled());
    WithDialog("CmdWriteButton", [](QDialog* dialog) {
      // The list shows the formats in stored order, so row 0 is A社 and row 1 is 得意先. Pick relies
      // on this order.
      QCOMPARE(Names(dialog), (QStringList{"A社", "得意先"}));
      Type(dialog, "新");
      Press(dialog, "CmdOKButton");
    });
    // The assignment the window opened with, one item for each of the two fields. Registering
    // stores this and leaves List1 unchanged.
    const std::string current = Sjis("項目01    01項目02    02");
    const std::string a = Item(Sjis("氏名      "), "02") + Item("code      ", "01");
    const std::string b = Item("zip       ", "03");
    // A new name goes to the end with the next key, 02, and the definitions under 00 and 01 stay
    // as they were.
    QCOMPARE(ReadBytes(IniFile()), Sjis("[Mirn]\r\ntitles=08050804") + Sjis("00A社01得意先02新") +
                                       "\r\n00=" + a + "\r\n01=" + b + "\r\n02=" + current +
                                       "\r\n");

    // An existing entry selected: its definition is replaced, name and place stay.
    WithDialog("CmdWriteButton", [](QDialog* dialog) {
      QCOMPARE(Names(dialog), (QStringList{"A社", "得意先", "新"}));
      // Choosing an entry needs no confirmation, unlike typing its name: the current assignment
      // goes straight under key 00, and 02 keeps its equal copy.
      Pick(dialog, 0);
      Press(dialog, "CmdOKButton");
    });
    QCOMPARE(ReadBytes(IniFile()), Sjis("[Mirn]\r\ntitles=08050804") + Sjis("00A社01得意先02新") +
                                       "\r\n00=" + current + "\r\n01=" + b + "\r\n02=" + current +
                                       "\r\n");
  }

  // A typed name that is stored already replaces that format only after a
  // question; いいえ returns to the dialog with nothing changed.
  void aTypedNameOfAStoredFormatAsksBeforeReplacingIt() {
    Open("p,q\r\n", TwoFormats());
    const std::string before = ReadBytes(IniFile());
    // Answers for the two presses of OK below. At a yes/no question kCancel counts as いいえ and kOk
    // as はい.
    desktop_.answers = {MessageAnswer::kCancel, MessageAnswer::kOk};
    WithDialog("CmdWriteButton", [this, &before](QDialog* dialog) {
      Type(dialog, "A社");
      Press(dialog, "CmdOKButton");
      // Both presses happen in one visit to the dialog, so the refusal has to leave it open with
      // the typed name still in the field.
      QVERIFY(dialog->isVisible());
      QCOMPARE(desktop_.messages.size(), std::size_t{1});
      QCOMPARE(desktop_.messages[0].text,
               std::string("「A社」はすでに登録されています。置き換えますか？"));
      QCOMPARE(desktop_.messages[0].buttons, MessageButtons::kYesNo);
      QCOMPARE(ReadBytes(IniFile()), before);
      QCOMPARE(Names(dialog), (QStringList{"A社", "得意先"}));
      QCOMPARE(dialog->findChild<QLineEdit*>("CmboPatternEdit")->text(), QString("A社"));
      // Typing the name of a stored format doesn't select it in the list. If it did, the second OK
      // would count as a chosen entry and replace it without asking.
      QVERIFY(dialog->findChild<QListWidget*>("CmboPatternList")->selectedItems().isEmpty());
      // はい: A社 takes the current assignment, in its place.
      Press(dialog, "CmdOKButton");
      QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(desktop_.messages.size(), std::size_t{2});
    const std::string current = Sjis("項目01    01項目02    02");
    // The titles line is the same as before and only the line under 00 has changed, so the
    // replacement neither added a second A社 nor moved 得意先.
    QCOMPARE(ReadBytes(IniFile()), Sjis("[Mirn]\r\ntitles=06050800A社01得意先\r\n00=") + current +
                                       "\r\n01=" + Item("zip       ", "03") + "\r\n");
  }

  // Tab into the list, then Down: the entry the list stands on is chosen
  // first, also when it is the only one; the next Down moves on.
  void theFirstDownInTheListChoosesItsEntry_data() {
    QTest::addColumn<bool>("one_format");
    QTest::newRow("two formats") << false;
    QTest::newRow("one format") << true;
  }
  void theFirstDownInTheListChoosesItsEntry() {
    QFETCH(bool, one_format);
    const std::string one = Sjis("[Mirn]\r\ntitles=0405" "00A社\r\n00=") +
                            Item("code      ", "01") + "\r\n";
    Open("p,q\r\n", one_format ? one : TwoFormats());
    WithDialog("CmdReadButton", [one_format](QDialog* dialog) {
      auto* list = dialog->findChild<QListWidget*>("CmboPatternList");
      auto* edit = dialog->findChild<QLineEdit*>("CmboPatternEdit");
      // The dialog opens with the focus in the name field, so a single Tab is enough to reach the
      // list.
      QVERIFY(edit->hasFocus());
      QTest::keyClick(edit, Qt::Key_Tab);
      QVERIFY(list->hasFocus());
      // The list already stands on row 0 without having chosen it. A plain Down would skip to row
      // 1, or do nothing in a list of one, so the first press must select row 0 and put its name
      // in the field.
      QTest::keyClick(list, Qt::Key_Down);
      QCOMPARE(edit->text(), QString("A社"));
      QCOMPARE(list->selectedItems().size(), 1);
      QTest::keyClick(list, Qt::Key_Down);
      // With one format there is nowhere to move and A社 stays chosen. With two, the second Down
      // reaches 得意先.
      QCOMPARE(edit->text(), QString(one_format ? "A社" : "得意先"));
      Press(dialog, "CmdOKButton");
    });
    // OK loads whichever entry was reached. The item code takes column 1, the field p. The item
    // zip wants column 3, but the record has two fields, so it shows as having no source.
    QCOMPARE(List1()->item(0)->text(),
             QString(one_format ? "code      : [ 1] : p" : "zip       : [--] : ///新規項目///"));
  }

  void deletionsAreForgottenOnCancel() {
    Open("p\r\n", TwoFormats());
    const std::string before = ReadBytes(IniFile());
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("書式の読み込み"));
      QCOMPARE(dialog->findChild<Panel3D*>("Panel3D2")->caption(), QString("書式名を選択してください"));
      Pick(dialog, 0);
      Press(dialog, "CmdDeleteButton");
      // Row 0 again, because the second format moved up when the first was deleted.
      Pick(dialog, 0);
      Press(dialog, "CmdDeleteButton");
      QVERIFY(Names(dialog).isEmpty());
      Press(dialog, "CmdCanselButton");
    });
    // Deletions stay within the dialog until OK, so Cancel leaves the file byte for byte the same.
    QCOMPARE(ReadBytes(IniFile()), before);
    QCOMPARE(Texts(List1()), (QStringList{"項目01    : [ 1] : p", "----End Of List---"}));
    // Opening the dialog again checks the list held in memory too, not just the file. WithDialog
    // cancels this one, as the steps leave it open.
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      QCOMPARE(Names(dialog), (QStringList{"A社", "得意先"}));
    });
  }

  void deleteOneLoadAnotherThenConvert() {
    Open("a,b,c\r\nd,e,f\r\n", TwoFormats());
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      Pick(dialog, 0);
      Press(dialog, "CmdDeleteButton");
      QCOMPARE(Names(dialog), (QStringList{"得意先"}));
      Pick(dialog, 0);
      Press(dialog, "CmdOKButton");
    });
    // OK stores the deletion together with the load, and the format that is left is renumbered
    // from 01 to 00, in the titles line as well as in its key.
    QCOMPARE(ReadBytes(IniFile()),
             Sjis("[Mirn]\r\ntitles=040800得意先\r\n00=") +
                 Item("zip       ", "03") + "\r\n");
    QCOMPARE(Texts(List1()), (QStringList{"zip       : [ 3] : c", "----End Of List---"}));

    ScratchDir out;
    data_.DstFileName = out.File("out.mrs");
    QTest::mouseClick(Button("CmdOkButton"), Qt::LeftButton);
    // The loaded format has one item, column 3, so each record gives a single quoted field: c from
    // the first and f from the second.
    QCOMPARE(ReadBytes(data_.DstFileName), std::string("\"c\"\r\n\"f\"\r\n"));
  }

  // After 削 除 no entry is chosen: OK neither loads the entry that moved up
  // nor gives it the current assignment.
  void afterADeletionNoEntryIsChosen_data() {
    QTest::addColumn<bool>("register_mode");
    QTest::newRow("load") << false;
    QTest::newRow("register") << true;
  }
  void afterADeletionNoEntryIsChosen() {
    QFETCH(bool, register_mode);
    Open("p,q\r\n", TwoFormats());
    const QStringList before = Texts(List1());
    WithDialog(register_mode ? "CmdWriteButton" : "CmdReadButton", [](QDialog* dialog) {
      Pick(dialog, 0);
      Press(dialog, "CmdDeleteButton");
      auto* list = dialog->findChild<QListWidget*>("CmboPatternList");
      // A list widget may move its current row to the neighbour of a removed one. The check is on
      // the selection, because an entry selected that way would be taken by OK.
      QVERIFY(list->selectedItems().isEmpty());
      // Tab through the list, as a user might, before pressing OK.
      list->setFocus(Qt::TabFocusReason);
      QVERIFY(list->selectedItems().isEmpty());
      // Nothing is chosen and no name is typed, so OK has only the deletion to carry out. The file
      // below shows that it was stored in both modes.
      Press(dialog, "CmdOKButton");
    });
    QCOMPARE(Texts(List1()), before);  // nothing loaded over the assignment
    // 得意先 keeps its own definition.
    QCOMPARE(ReadBytes(IniFile()),
             Sjis("[Mirn]\r\ntitles=040800得意先\r\n00=") + Item("zip       ", "03") + "\r\n");
  }

  void theBatchCommandWritesWhatTheWindowWrites_data() {
    QTest::addColumn<ConvMode>("mode");
    QTest::newRow("comma") << kCommaMode;
    QTest::newRow("TAB") << kTabMode;
  }

  void theBatchCommandWritesWhatTheWindowWrites() {
    QFETCH(ConvMode, mode);
    // Columns 3 and 9 lie past the first record's fields (4 of them).
    const std::string ini = Sjis("[Mirn]\r\ntitles=040800住所録\r\n00=") +
                            Item(Sjis("氏名      "), "02") + Item("zip       ", "03") +
                            Item("none      ", "09") + Item("first     ", "01") + "\r\n";
    // Both variants end with an empty record, and each has a quoted field. In comma mode the
    // quotes hold a comma, so splitting at every comma would give the wrong columns.
    const std::string source = mode == kTabMode ? "a\tb\t\"c\"\td\r\ne\tf\r\n\r\n"
                                                : "a,b,\"c,x\",d\r\ne,f\r\n\r\n";
    Open(source, ini);
    // Set after Open, which resets data_, and before the conversion, which has to split the
    // records in the same way as the batch command run later.
    data_.ConvMode = mode;
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      Pick(dialog, 0);
      Press(dialog, "CmdOKButton");
    });
    ScratchDir out;
    data_.DstFileName = out.File("window.mrs");
    QTest::mouseClick(Button("CmdOkButton"), Qt::LeftButton);

    // The same bytes the window was opened with, written to a real file because the command reads
    // its source from disk.
    const std::string source_file = out.Write("source.txt", source);
    // The command looks the format up by name in the very settings file the window loaded it from,
    // so both work from one definition.
    std::vector<std::string> args = {"--format", "住所録", "--settings", IniFile()};
    if (mode == kTabMode) args.push_back("--tab");
    args.push_back(source_file);
    args.push_back(out.File("batch.mrs"));
    std::ostringstream ignored_out, err;
    // In a Japanese locale the command says what the window says.
    const testing::ScopedLocale japanese(testing::kJapaneseLocale);
    const int status = RunConvertCommand(args, ignored_out, err);

    // The empty last record lacks column 3 (in comma mode, with no field at
    // all, column 2 first): both report it the same way (the window after its
    // check before writing, answered 続行).
    const std::string first_missing = mode == kTabMode ? "3 行目の 3 列目" : "3 行目の 2 列目";
    // One question before writing and one report afterwards. The question offers to continue or
    // cancel, and the report gives the number of short records and the first missing column.
    QCOMPARE(desktop_.messages.size(), std::size_t{2});
    QCOMPARE(desktop_.messages[0].buttons, MessageButtons::kContinueCancel);
    QCOMPARE(desktop_.messages[1].text,
             "1 件のレコードで列が不足しています（最初は " + first_missing +
                 "）。空の値を書き込みました。");
    // A file was written in spite of the short record, and the exit status is the one for
    // warnings, so a calling script can tell this from a clean run.
    QCOMPARE(status, kExitWarnings);
    // Record 1 is text alone: the batch command says it looks like headings.
    QCOMPARE(err.str(), testing::HeadingsHint(source_file) + "mirn-convert: " + source_file + ": " +
                            desktop_.messages[1].text + "\n");

    const std::string window_bytes = ReadBytes(data_.DstFileName);
    // Two missing or empty files would compare as equal, so the window's output has to hold
    // something before the comparison counts.
    QVERIFY(!window_bytes.empty());
    QVERIFY_SAME_BYTES(ReadBytes(out.File("batch.mrs")), window_bytes);
  }

  void loadingColumnsPastTheRecordTexts() {
    // The out-of-range column, 5 in a record of three fields, stands between two valid ones. That
    // shows the item keeps its place without a source and the item after it still gets its own
    // column.
    const std::string ini = "[Mirn]\r\ntitles=0403" "00F\r\n00=" + Item("one       ", "01") +
                            Item("five      ", "05") + Item("two       ", "02") + "\r\n";
    Open("a,b,c\r\n", ini);
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      Pick(dialog, 0);
      Press(dialog, "CmdOKButton");
    });
    QCOMPARE(Texts(List1()), (QStringList{"one       : [ 1] : a", "five      : [--] : ///新規項目///",
                                          "two       : [ 2] : b", "----End Of List---"}));
  }

  void loadCancelledChangesNothing() {
    Open("a,b\r\n", TwoFormats());
    WithDialog("CmdReadButton", [](QDialog* dialog) {
      Pick(dialog, 1);
      Press(dialog, "CmdCanselButton");
    });
    // Choosing an entry loads nothing by itself; only OK does. The list therefore still holds the
    // items the window opened with.
    QCOMPARE(Texts(List1()), (QStringList{"項目01    : [ 1] : a", "項目02    : [ 2] : b",
                                          "----End Of List---"}));
  }

  void aNameCp932CannotHoldIsRefused() {
    Open("a\r\n");
    WithDialog("CmdWriteButton", [this](QDialog* dialog) {
      // This character has no Shift-JIS form, so the name couldn't be stored without damage. OK
      // has to refuse it and keep the dialog open for another name.
      Type(dialog, "😀");
      Press(dialog, "CmdOKButton");
      QVERIFY(dialog->isVisible());
      QCOMPARE(desktop_.MessageTexts(),
               (std::vector<std::string>{"Shift-JISで表せない文字を含む書式名は登録できません。"}));
    });
    // Still the empty store written on opening, so the refused name left neither a title nor a
    // definition behind.
    QCOMPARE(ReadBytes(IniFile()), std::string("[Mirn]\r\ntitles=00\r\n"));
  }

  void helpAsksForContext4000() {
    Open("a\r\n");
    // Help leaves nothing to confirm here: if the dialog is still open after the press, WithDialog
    // cancels it. The context is the same 4000 that the main window asks for.
    WithDialog("CmdWriteButton", [](QDialog* dialog) { Press(dialog, "CmdHelpButton"); });
    QCOMPARE(desktop_.help.size(), std::size_t{1});
    QCOMPARE(desktop_.help[0].command, HelpCommand::kContext);
    QCOMPARE(desktop_.help[0].data, 4000u);
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::FrmPatternTest)
#include "frm_pattern_test.moc"
