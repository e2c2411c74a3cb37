// The rules a source is read by, as a user reaches them in the windows: the
// choice in the source chooser, the encoding and rules shown beside the
// heading choice and changed there as one undo step, and the answers about
// a source remembered so that the same file asks once.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/mirn_wnd.h"
#include "assign/frm_mirn.h"
#include "core/read/source_reading.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

class SourceRulesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  std::string state_file_;
  SharedData data_;
  RecordingDesktop desktop_;

  // A reading question names the file it is about, on a line of its own.
  std::string About(const char* question) const {
    return QuestionAboutFile(question, data_.SrcFileName);
  }

  // Converts `file` from the comma menu, doing `in_chooser` in the source
  // chooser first, and confirms the proposed destination.
  FrmMirn* convert(MirnWnd& window, const QString& file,
                   const std::function<void(QWidget*)>& in_chooser) {
    ModalSteps steps({
        [&](QWidget* d) {
          in_chooser(d);
          DoubleClick(Child<QListWidget>(d, "filFiles"), file);
        },
        [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
    });
    window.findChild<QAction*>("mnuFConvert0")->trigger();
    if (!steps.Done() || steps.Stuck()) return nullptr;
    if (!QString::fromStdString(data_.SrcFileName).endsWith(file)) return nullptr;
    return window.findChild<FrmMirn*>("frmMirn");
  }

  // Alt+U moves to the rules beside the heading choice, `key` chooses.
  static void chooseRulesWithKeys(FrmMirn* window, Qt::Key key) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_U, Qt::AltModifier);
    auto* rules = Child<QComboBox>(window, "CmbRules");
    QTRY_VERIFY(rules->hasFocus());
    QTest::keyClick(rules, key);
  }

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    state_file_ = KeepStateIn(*scratch_);
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    desktop_ = RecordingDesktop();
  }
  void cleanup() {
    fs::current_path("/");
    scratch_.reset();
  }

  void theChooserOffersTheRulesForASourceOnly() {
    scratch_->Write("list.csv", Sjis("\"東京\r\n港区\",\"a\"\"b\"\r\n"));
    MirnWnd window(data_, desktop_);
    window.show();
    FrmMirn* mirn = convert(window, "list.csv", [](QWidget* d) {
      auto* rules = Child<QComboBox>(d, "combRules");
      QVERIFY(rules->isVisible());
      QCOMPARE(Texts(rules), QStringList({"自動", "Mirn の規則", "表計算の規則 (RFC 4180)"}));
      QCOMPARE(rules->currentText(), QString("自動"));
      // Alt+U reaches the list, the arrow keys choose.
      QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_U, Qt::AltModifier);
      QTRY_VERIFY(rules->hasFocus());
      QTest::keyClick(rules, Qt::Key_Down);
      QTest::keyClick(rules, Qt::Key_Down);
      QCOMPARE(rules->currentText(), QString("表計算の規則 (RFC 4180)"));
    });
    QVERIFY(mirn != nullptr);
    // A CP932 source read by the spreadsheet rules: no question about
    // joining, the quoted line break is one value.
    QVERIFY(desktop_.messages.empty());
    QCOMPARE(Child<QLabel>(mirn, "LblEncoding")->text(), QString("文字コード: シフトJIS (CP932)"));
    QCOMPARE(Child<QComboBox>(mirn, "CmbRules")->currentText(),
             QString("表計算の規則 (RFC 4180)"));
    QCOMPARE(Texts(Child<QListWidget>(mirn, "List2")),
             QStringList({"[ 1] : 東京 港区", "[ 2] : a\"b", "[--] : ///新規項目///"}));
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdOkButton"), Qt::LeftButton);
    QCOMPARE(ReadBytes("list.mrs"), Sjis("\"東京 港区\",\"a\"b\"\r\n"));
  }

  // A spreadsheet's "Unicode text" opened by the comma conversion is split
  // at its TABs, and the assignment window says so where the rules are shown.
  void aTabSeparatorFoundIsShown() {
    scratch_->Write("unicode.csv", std::string("\xFF\xFE" "a\0\t\0b\0,\0c\0\t\0d\0\r\0\n\0", 20));
    MirnWnd window(data_, desktop_);
    window.show();
    FrmMirn* mirn = convert(window, "unicode.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QCOMPARE(Texts(Child<QListWidget>(mirn, "List2")),
             QStringList({"[ 1] : a", "[ 2] : b,c", "[ 3] : d", "[--] : ///新規項目///"}));
    QCOMPARE(Child<QLabel>(mirn, "LblEncoding")->text(),
             QString("文字コード: UTF-16LE、TAB 区切り"));
  }

  // Contact cards in quoted-printable Shift_JIS are not said to be UTF-8
  // because their bytes are ASCII.
  void aCardFileNamesTheCharsetsOfItsValues() {
    scratch_->Write("phone.vcf",
                    "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                    "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=95=5C;=94=5C=93=6F\r\n"
                    "END:VCARD\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    FrmMirn* mirn = convert(window, "phone.vcf", [](QWidget* d) {
      // The last file type, chosen with the keys.
      auto* types = Child<QComboBox>(d, "combFiletype");
      types->setFocus();
      QTest::keyClick(types, Qt::Key_End);
      QCOMPARE(types->currentText(), QString("vCard 連絡先(*.vcf)"));
    });
    QVERIFY(mirn != nullptr);
    auto* kind = Child<QLabel>(mirn, "LblSourceKind");
    QVERIFY(kind->isVisible());
    QCOMPARE(kind->text(),
             QString("vCard 連絡先 (.vcf)、文字コード: シフトJIS (CP932)（quoted-printable）"));
    QCOMPARE(Texts(Child<QListWidget>(mirn, "List2")).mid(0, 2),
             QStringList({"[ 1] : 表", "[ 2] : 能登"}));
  }

  void theRulesChangeInTheAssignmentWindowAsOneStep() {
    scratch_->Write("list.csv", "\xEF\xBB\xBF" "a,\"b,c\"\r\nd,\"e\r\nf\"\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    FrmMirn* mirn = convert(window, "list.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QVERIFY(desktop_.messages.empty());  // a mark: nothing to ask
    auto* rules = Child<QComboBox>(mirn, "CmbRules");
    auto* items = Child<QListWidget>(mirn, "List1");
    auto* counter = Child<QLabel>(mirn, "LblRecCnt");
    QCOMPARE(Child<QLabel>(mirn, "LblEncoding")->text(), QString("文字コード: UTF-8 (BOM 付き)"));
    QCOMPARE(rules->currentText(), QString("表計算の規則 (RFC 4180)"));
    QCOMPARE(counter->text(), QString("No.   1/   2"));
    const QStringList sheet_items = {"項目01    : [ 1] : a", "項目02    : [ 2] : b,c",
                                     "----End Of List---"};
    QCOMPARE(Texts(items), sheet_items);

    // Mirn's rules: the quoted comma is data again, the line break two records;
    // the question about joining, answered いいえ.
    desktop_.answers = {MessageAnswer::kCancel};
    chooseRulesWithKeys(mirn, Qt::Key_Up);
    QCOMPARE(rules->currentText(), QString("Mirn の規則"));
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{About(kJoinQuestion)});
    QCOMPARE(counter->text(), QString("No.   1/   3"));
    QCOMPARE(Texts(items), QStringList({"項目01    : [ 1] : a", "項目02    : [ 2] : b,c",
                                        "----End Of List---"}));
    QVERIFY(Child<QPushButton>(mirn, "CmdUndoButton")->isEnabled());

    // One undo (Ctrl+Z) takes the rules back with the items; redo brings
    // Mirn's again, asking nothing twice.
    QTest::keyClick(items, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rules->currentText(), QString("表計算の規則 (RFC 4180)"));
    QCOMPARE(counter->text(), QString("No.   1/   2"));
    QCOMPARE(Texts(items), sheet_items);
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdRedoButton"), Qt::LeftButton);
    QCOMPARE(rules->currentText(), QString("Mirn の規則"));
    QCOMPARE(counter->text(), QString("No.   1/   3"));
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{About(kJoinQuestion)});
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdUndoButton"), Qt::LeftButton);
    QCOMPARE(rules->currentText(), QString("表計算の規則 (RFC 4180)"));
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdOkButton"), Qt::LeftButton);
    QCOMPARE(ReadBytes("list.mrs"), std::string("\"a\",\"b,c\"\r\n\"d\",\"e f\"\r\n"));
  }

  // A remembered answer not to join is shown in the rules line and changed
  // there, one undo step, and remembered again.
  void aRememberedJoinAnswerIsShownAndChangedThere() {
    scratch_->Write("notes.csv", "a,\"b\r\nc\"\r\nd,e\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    desktop_.answers = {MessageAnswer::kCancel};  // いいえ: not joined
    FrmMirn* mirn = convert(window, "notes.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{About(kJoinQuestion)});
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdCancelButton"), Qt::LeftButton);
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);

    // Again: no question, and the answer applied is shown.
    desktop_.messages.clear();
    mirn = convert(window, "notes.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QVERIFY(desktop_.messages.empty());
    auto* join = Child<QCheckBox>(mirn, "ChkJoin");
    auto* counter = Child<QLabel>(mirn, "LblRecCnt");
    QVERIFY(join->isVisible() && join->isEnabled());
    QVERIFY(!join->isChecked());
    QCOMPARE(counter->text(), QString("No.   1/   3"));

    // Ticked there: the lines are joined, and the file remembers it.
    QTest::mouseClick(join, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(join->isChecked());
    QCOMPARE(counter->text(), QString("No.   1/   2"));
    QVERIFY(desktop_.messages.empty());
    // The second of the three letters is the join answer: now y(es).
    QVERIFY2(ReadBytes(state_file_).find("ym," + scratch_->File("notes.csv")) != std::string::npos,
             ReadBytes(state_file_).c_str());

    // One step back.
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdUndoButton"), Qt::LeftButton);
    QVERIFY(!join->isChecked());
    QCOMPARE(counter->text(), QString("No.   1/   3"));
    QVERIFY(!Child<QPushButton>(mirn, "CmdUndoButton")->isEnabled());

    // A file without such breaks shows no tick.
    scratch_->Write("plain.csv", "a,b\r\n");
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdCancelButton"), Qt::LeftButton);
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
    mirn = convert(window, "plain.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QVERIFY(!Child<QCheckBox>(mirn, "ChkJoin")->isVisible());
  }

  void theSameFileAsksOnce() {
    scratch_->Write("contacts.csv", "名前,住所\r\n花子,\"東京\r\n港区\"\r\n");
    MirnWnd window(data_, desktop_);
    window.show();
    desktop_.answers = {MessageAnswer::kOk};  // はい: convert from UTF-8
    FrmMirn* mirn = convert(window, "contacts.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{About(kBareUtf8Question)});
    QCOMPARE(Child<QLabel>(mirn, "LblEncoding")->text(), QString("文字コード: UTF-8"));
    // The user takes Mirn's rules for this file (and is asked about joining).
    desktop_.answers = {MessageAnswer::kOk};
    chooseRulesWithKeys(mirn, Qt::Key_Up);
    QCOMPARE(desktop_.MessageTexts(),
             (std::vector<std::string>{About(kBareUtf8Question), About(kJoinQuestion)}));
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdCancelButton"), Qt::LeftButton);
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
    QVERIFY(ReadBytes(state_file_).find("[SourceAnswers]\r\n1=yym," + scratch_->File("contacts.csv")) !=
            std::string::npos);

    // Again: no question, the rules the user took, the lines joined.
    desktop_.messages.clear();
    mirn = convert(window, "contacts.csv", [](QWidget*) {});
    QVERIFY(mirn != nullptr);
    QVERIFY(desktop_.messages.empty());
    QCOMPARE(Child<QComboBox>(mirn, "CmbRules")->currentText(), QString("Mirn の規則"));
    QCOMPARE(Child<QLabel>(mirn, "LblRecCnt")->text(), QString("No.   1/   2"));
    // Another file is asked as ever.
    scratch_->Write("other.csv", "東,西\r\n");
    QTest::mouseClick(Child<QPushButton>(mirn, "CmdCancelButton"), Qt::LeftButton);
    QTRY_VERIFY(window.findChild<FrmMirn*>("frmMirn") == nullptr);
    desktop_.answers = {MessageAnswer::kOk};
    QVERIFY(convert(window, "other.csv", [](QWidget*) {}) != nullptr);
    QCOMPARE(desktop_.MessageTexts(), std::vector<std::string>{About(kBareUtf8Question)});
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::SourceRulesTest)
#include "source_rules_test.moc"
