// The destination kinds in the field assignment window: the kind chosen in
// the destination chooser shows in the preview's title and its card or line,
// the item names typed in the item name editor give a card its properties,
// and 確定 says first what a card cannot hold.
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include "tests/support/assignment_window.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

using mirn::testing::AssignmentWindow;
using mirn::testing::CommitText;
using mirn::testing::ReadBytes;
using mirn::testing::Sjis;

namespace mirn {

class DestKindsWindowTest : public QObject {
  Q_OBJECT

  static QString Title(AssignmentWindow& w) {
    return w.window->findChild<QLabel*>("LblPreviewTitle")->text();
  }
  static QString Line(AssignmentWindow& w) {
    return w.window->findChild<QTextEdit*>("TxtPreview")->toPlainText();
  }
  // Names rows 1 and 2 in the item name editor, typed as the input method
  // gives Japanese text, and confirms it.
  static void NameItems(AssignmentWindow& w, const QString& first, const QString& second) {
    QVERIFY(w.WithDialog("CmdPatternSetButton", [&](QWidget* editor) {
      for (const auto& [row, name] : {std::pair{1, first}, std::pair{2, second}}) {
        auto* box = editor->findChild<QLineEdit*>(QString("txtItemName_%1").arg(row));
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        CommitText(box, name);
      }
      AssignmentWindow::Press(editor, "CmdOKButton");
    }));
  }

 private slots:
  void theDesignsLayoutKeepsItsTitle() {
    AssignmentWindow w("a,b\r\n");
    QCOMPARE(Title(w), QString("書き込まれる行:"));
    QCOMPARE(Line(w), QString("\"a\",\"b\""));
  }

  void aCardIsPreviewedAndWrittenWithItsWarnings() {
    AssignmentWindow w(Sjis("山田太郎,1234\r\n鈴木 花子,530-0001\r\n"));
    w.data.DstKind = DestKind::kVcard30;
    NameItems(w, "氏名", "〒");
    QCOMPARE(Title(w), QString("書き込まれるカード (vCard 3.0):"));
    QCOMPARE(Line(w), QString("BEGIN:VCARD ¶ VERSION:3.0 ¶ FN:山田太郎 ¶ N:山田太郎;;;; ¶ "
                              "ADR;TYPE=HOME:;;;;;1234; ¶ END:VCARD"));

    // What the card cannot hold is told first; キャンセル writes nothing.
    w.desktop.answers = {MessageAnswer::kCancel};
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.messages.size(), std::size_t{1});
    const std::string& box = w.desktop.messages[0].text;
    QCOMPARE(w.desktop.messages[0].buttons, MessageButtons::kContinueCancel);
    QVERIFY2(box.find("姓と名の間に空白がない氏名 (vCard の N は姓だけになります): 1\n"
                      "  1 件目 1 番目の項目") != std::string::npos, box.c_str());
    QVERIFY2(box.find("7 桁でない郵便番号 (vCard にはこのまま書きます): 1\n"
                      "  1 件目 2 番目の項目") != std::string::npos, box.c_str());
    QVERIFY(!std::filesystem::exists(w.data.DstFileName));

    // 続行 writes the values as they are.
    w.desktop.messages.clear();
    w.desktop.answers = {MessageAnswer::kOk};
    w.Click("CmdOkButton");
    QCOMPARE(w.desktop.messages.size(), std::size_t{1});
    const std::string written = ReadBytes(w.data.DstFileName);
    QVERIFY2(written.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田太郎\r\nN:山田太郎;;;;\r\n"
                           "ADR;TYPE=HOME:;;;;;1234;\r\nEND:VCARD\r\n", 0) == 0, written.c_str());
    QVERIFY(written.find("N:鈴木;花子;;;\r\n") != std::string::npos);
  }

  void theCsvIsPreviewedAndWrittenWithItsHeading() {
    AssignmentWindow w("a,b\r\nc\r\n");
    w.data.DstKind = DestKind::kCsvUtf8;
    w.Scroll()->setValue(2);
    QCOMPARE(Title(w), QString("書き込まれる行 (CSV UTF-8):"));
    QCOMPARE(Line(w), QString("\"c\",\"\""));
    w.Click("CmdOkButton");
    QCOMPARE(ReadBytes(w.data.DstFileName),
             std::string("\xEF\xBB\xBF\"項目01\",\"項目02\"\r\n\"a\",\"b\"\r\n\"c\",\"\"\r\n"));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::DestKindsWindowTest)
#include "dest_kinds_window_test.moc"
