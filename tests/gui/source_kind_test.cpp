// The field assignment window says what each source is, reset for every
// source of the session: a workbook's kind and sheet whole, with another
// sheet chosen there (read again, one undo step) and no greyed rules; a
// contact file's kind and encoding; a text file's encoding and rules.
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
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/widget_actions.h"
#include "tests/support/workbook_files.h"
#include "tests/gui/window_test.h"

namespace mirn {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

class SourceKindTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  SharedData data_;
  RecordingDesktop desktop_;

  // `file` converted in `window` as `mirn FILE` does: its assignment window.
  FrmMirn* Convert(MirnWnd& window, const std::string& file) {
    QPointer<FrmMirn> open = window.findChild<FrmMirn*>("frmMirn");
    if (open) {
      QTest::mouseClick(open->findChild<QPushButton*>("CmdCancelButton"), Qt::LeftButton);
      if (!QTest::qWaitFor([&] { return open.isNull(); })) return nullptr;
    }
    ModalSteps steps({[](QWidget* chooser) {
      QTest::keyClick(Child<QLineEdit>(chooser, "txtFileName"), Qt::Key_Return);
    }});
    window.receiveFiles({scratch_->File(file)});
    if (!QTest::qWaitFor([&] { return steps.Done(); }) || steps.Stuck()) return nullptr;
    return window.findChild<FrmMirn*>("frmMirn");
  }

  static bool ShownWhole(QLabel* label) {
    return label->isVisible() &&
           label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
  }

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    KeepStateIn(*scratch_);
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();
    desktop_ = RecordingDesktop();
  }
  void cleanup() {
    fs::current_path("/");
    scratch_.reset();
  }

  void eachSourceShowsItsOwnKind() {
    scratch_->Write("book.xlsx",
                    XlsxBytes({{"表紙", "<row><c t=\"inlineStr\"><is><t>表紙</t></is></c></row>"},
                               {"取引先名簿2024年度版", "<row><c t=\"inlineStr\"><is><t>山田</t></is></c>"
                                        "<c t=\"inlineStr\"><is><t>0120</t></is></c></row>"}}));
    scratch_->Write("cards.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Hanako\r\nEND:VCARD\r\n");
    scratch_->Write("list.csv", "a,b\r\n");
    MirnWnd window(data_, desktop_);
    window.show();

    // The workbook, its second sheet picked when asked.
    desktop_.entry_answers = {std::size_t{1}};
    FrmMirn* book = Convert(window, "book.xlsx");
    QVERIFY(book != nullptr);
    auto* kind = Child<QLabel>(book, "LblSourceKind");
    QCOMPARE(kind->text(), QString("Excel ブック (.xlsx) シート: 取引先名簿2024年度版"));
    QVERIFY(ShownWhole(kind));
    QVERIFY(!Child<QComboBox>(book, "CmbRules")->isVisible());  // no greyed Mirn の規則
    QVERIFY(!Child<QLabel>(book, "LblEncoding")->isVisible());
    auto* sheets = Child<QComboBox>(book, "CmbSheet");
    QVERIFY(sheets->isVisible() && sheets->isEnabled());
    QCOMPARE(Texts(sheets), (QStringList{"表紙", "取引先名簿2024年度版"}));
    QCOMPARE(sheets->currentIndex(), 1);
    QCOMPARE(Child<QLabel>(book, "LblRules")->text(), QString("シート(&U):"));

    // Another sheet, chosen there: read again, one undo step.
    auto* fields = Child<QListWidget>(book, "List2");
    QCOMPARE(Texts(fields), (QStringList{"[ 1] : 山田", "[ 2] : 0120", "[--] : ///新規項目///"}));
    sheets->setFocus();
    QTest::keyClick(sheets, Qt::Key_Up);
    QCOMPARE(Texts(fields), (QStringList{"[ 1] : 表紙", "[--] : ///新規項目///"}));
    QCOMPARE(kind->text(), QString("Excel ブック (.xlsx) シート: 表紙"));
    QCOMPARE(Texts(Child<QListWidget>(book, "List1")),
             (QStringList{"項目01    : [ 1] : 表紙", "----End Of List---"}));
    QTest::mouseClick(Child<QPushButton>(book, "CmdUndoButton"), Qt::LeftButton);
    QCOMPARE(Texts(fields), (QStringList{"[ 1] : 山田", "[ 2] : 0120", "[--] : ///新規項目///"}));
    QCOMPARE(sheets->currentIndex(), 1);
    QVERIFY(!Child<QPushButton>(book, "CmdUndoButton")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(book, "CmdOkButton"), Qt::LeftButton);
    QCOMPARE(ReadBytes("book.mrs"), std::string("\"\x8eR\x93\x63\",\"0120\"\r\n"));

    // Contact cards: their kind and encoding, no rules.
    FrmMirn* cards = Convert(window, "cards.vcf");
    QVERIFY(cards != nullptr);
    kind = Child<QLabel>(cards, "LblSourceKind");
    QCOMPARE(kind->text(), QString("vCard 連絡先 (.vcf)、文字コード: UTF-8"));
    QVERIFY(ShownWhole(kind));
    QVERIFY(!Child<QComboBox>(cards, "CmbRules")->isVisible());
    QVERIFY(!Child<QComboBox>(cards, "CmbSheet")->isVisible());
    QVERIFY(!Child<QLabel>(cards, "LblRules")->isVisible());
    // Their heading row is the program's own: it cannot become a record.
    auto* heading = Child<QCheckBox>(cards, "ChkHeading");
    QVERIFY(heading->isChecked() && !heading->isEnabled());
    QTest::mouseClick(heading, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(heading->isChecked());
    QCOMPARE(Child<QLabel>(cards, "LblHeadingNote")->text(),
             QString::fromUtf8("連絡先の項目名を見出しにしています。"));

    // A CSV after them in the same session is a text again.
    FrmMirn* text = Convert(window, "list.csv");
    QVERIFY(text != nullptr);
    QVERIFY(!Child<QLabel>(text, "LblSourceKind")->isVisible());
    QVERIFY(Child<QLabel>(text, "LblEncoding")->isVisible());
    QVERIFY(Child<QLabel>(text, "LblEncoding")->text().startsWith("文字コード: "));
    QVERIFY(Child<QComboBox>(text, "CmbRules")->isVisible());
    QVERIFY(Child<QComboBox>(text, "CmbRules")->isEnabled());
    QVERIFY(!Child<QComboBox>(text, "CmbSheet")->isVisible());
    QCOMPARE(data_.SrcReading.kind, SourceKind::kText);
    QCOMPARE(data_.SrcReading.sheet_name, std::string());
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::SourceKindTest)
#include "source_kind_test.moc"
