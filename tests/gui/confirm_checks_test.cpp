// 確定 in the field assignment window: every record is checked before
// writing (one box with 続行 and キャンセル when something would go wrong,
// none for a clean file), and a long write shows its progress, whose
// キャンセル leaves the old destination as it was.
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "core/convert/check_before_writing.h"
#include "tests/support/assignment_window.h"
#include "tests/support/modal_steps.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::ModalSteps;
using mirn::testing::ReadBytes;
using mirn::testing::RecordedMessage;

namespace mirn {

class ConfirmChecksTest : public QObject {
  Q_OBJECT

  static std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
  }

 private slots:
  void aCleanFileIsWrittenWithoutABox() {
    // Records of other widths, none short of an assigned column.
    AssignmentWindow w("a,b\r\nc,d,e\r\nf,g\r\n");
    w.Click("CmdOkButton");
    QVERIFY(w.desktop.messages.empty());
    QCOMPARE(ReadBytes(w.data.DstFileName), std::string("\"a\",\"b\"\r\n\"c\",\"d\"\r\n\"f\",\"g\"\r\n"));
  }

  void shortRecordsAndOddQuotesAreShownInOneBox() {
    AssignmentWindow w("a,b,c\r\nd\r\ne,\"f\r\ng,h,i\r\nj\r\n");
    w.program_dir.Write("MEIBO.mrs", "the old file\r\n");
    w.desktop.answers = {MessageAnswer::kOk, MessageAnswer::kCancel};  // overwrite, then the check
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.messages.size(), std::size_t{2});
    const RecordedMessage& box = w.desktop.messages[1];
    QCOMPARE(box.buttons, MessageButtons::kContinueCancel);
    QCOMPARE(box.title, std::string("Mirn"));
    QCOMPARE(box.icon, MessageIcon::kExclamation);
    // The counts and the first records, with record number and column.
    for (const char* line : {"割り付けた列がないレコード: 2\n  2 件目 3 列目がありません\n"
                             "  5 件目 3 列目がありません\n",
                             "引用符 (\") の数が奇数のレコード: 1\n  3 件目 2 列目\n"}) {
      QVERIFY2(box.text.find(line) != std::string::npos, box.text.c_str());
    }
    // キャンセル: back to the window, nothing written.
    QCOMPARE(ReadBytes(w.data.DstFileName), std::string("the old file\r\n"));
    QVERIFY(w.window->isVisible());

    // 続行 writes as always, the writer's own report after it.
    w.desktop.messages.clear();
    w.desktop.answers = {MessageAnswer::kOk, MessageAnswer::kOk};
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.messages.size(), std::size_t{3});
    QCOMPARE(w.desktop.messages[2].text,
             std::string("2 件のレコードで列が不足しています（最初は 2 行目の 3 列目）。"
                         "空の値を書き込みました。"));
    QVERIFY(ReadBytes(w.data.DstFileName).rfind("\"a\",\"b\",\"c\"\r\n", 0) == 0);
  }

  // The progress shows from the check on; キャンセル while checking or while
  // writing leaves the old file, and nothing beside it.
  void aCancelledProgressLeavesTheOldFile_data() {
    QTest::addColumn<QString>("phase");
    QTest::newRow("while checking") << "レコードを調べています: ";
    QTest::newRow("while writing") << "レコードを書き込んでいます: ";
  }
  void aCancelledProgressLeavesTheOldFile() {
    QFETCH(QString, phase);
    std::string source;
    for (int i = 0; i < 400000; ++i) source += std::to_string(i) + ",abcdefghijklmnop,q\r\n";
    AssignmentWindow w(source);
    w.program_dir.Write("MEIBO.mrs", "the old file\r\n");
    w.window->setProgressDelay(std::chrono::milliseconds(0));
    QString label;
    // Runs each time the progress lets events through, from its first report on.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* progress = w.window->findChild<QProgressDialog*>("DlgProgress");
      if (progress == nullptr || !progress->isVisible() || !label.isEmpty() ||
          !progress->labelText().startsWith(phase)) {
        return;
      }
      label = progress->labelText();
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    watch.start(0);
    w.Click("CmdOkButton");  // overwrite: OK
    watch.stop();
    QVERIFY2(label.startsWith(phase) && label.endsWith(" / 400,000"), qPrintable(label));
    QCOMPARE(ReadBytes(w.data.DstFileName), std::string("the old file\r\n"));
    QCOMPARE(FilesIn(w.program_dir.path()), std::size_t{2});  // Mirn.ini and the old file
    QCOMPARE(w.desktop.MessageTexts(), std::vector<std::string>{"上書きしますか"});
    QVERIFY(w.window->findChild<QProgressDialog*>() == nullptr);

    // Written again without a press, the whole file replaces the old one.
    w.Click("CmdOkButton");
    QVERIFY(ReadBytes(w.data.DstFileName).size() > source.size());
  }

  void aShortWriteShowsNoProgress() {
    AssignmentWindow w("a\r\nb\r\n");
    bool shown = false;
    ModalSteps steps({[&](QWidget*) { shown = true; }});
    w.Click("CmdOkButton");
    QVERIFY(!shown);
    QCOMPARE(ReadBytes(w.data.DstFileName), std::string("\"a\"\r\n\"b\"\r\n"));
  }

  void theProgressLabel() {
    QCOMPARE(WriteProgressDialog::labelText(12345, 1000000),
             QString("レコードを書き込んでいます: 12,345 / 1,000,000"));
  }

  // The check and the write that follows it show in one dialog, which says
  // which of them runs.
  void theCheckAndTheWriteShareOneDialog() {
    QWidget parent;
    parent.show();
    WriteProgressDialog progress(&parent, std::chrono::milliseconds(0));
    QVERIFY(progress.checkCallback()(1, 10));
    auto* dialog = parent.findChild<QProgressDialog*>("DlgProgress");
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->labelText(), QString("レコードを調べています: 1 / 10"));
    QVERIFY(progress.callback()(5, 10));
    QCOMPARE(parent.findChildren<QProgressDialog*>().size(), 1);
    QCOMPARE(dialog->labelText(), QString("レコードを書き込んでいます: 5 / 10"));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::ConfirmChecksTest)
#include "confirm_checks_test.moc"
