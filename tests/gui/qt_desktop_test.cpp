// The desktop services with Qt: a message box that names a file shows the
// name legibly, whether its bytes are UTF-8 or CP932; file names are shown
// the same way wherever the windows show them.
#include "widgets/qt_desktop.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "widgets/cp932_text.h"
#include "tests/support/modal_steps.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {

using testing::ModalSteps;
using testing::Sjis;

// Tests the real QtDesktop instead of the recording one: its calls open modal dialogs and block
// until these close. ModalSteps therefore gets its handlers before the call, and the handlers copy
// what a dialog shows where it is checked, then end it by key or mouse. The answer comes back as
// the return value, for a list an index or nothing. The name conversions are checked directly,
// without a dialog.
class QtDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void fileNamesAreShownAsUtf8OrElseCp932_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("名簿 2024.csv") << QString("名簿 2024.csv");
    QTest::newRow("CP932") << QByteArray::fromStdString(Sjis("名簿.csv")) << QString("名簿.csv");
    // The first two half-width letters are the bytes D2 B2, which also form a valid UTF-8
    // character; the next two, CE DE, do not. The bytes must therefore be judged as a whole, not
    // by how they begin.
    QTest::newRow("CP932 katakana") << QByteArray::fromStdString(Sjis("ﾒｲﾎﾞ.TXT"))
                                    << QString("ﾒｲﾎﾞ.TXT");
  }
  void fileNamesAreShownAsUtf8OrElseCp932() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(FromFileName(bytes.toStdString()), shown);
    // A typed name is the file system's UTF-8.
    QCOMPARE(ToFileName(QString("名簿.csv")), std::string("名簿.csv"));
  }

  void aMessageShowsACp932NameLegibly() {
    QtDesktop desktop;
    QString text, title;
    ModalSteps steps({[&](QWidget* modal) -> void {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A dialog of another kind is closed so that ShowMessage can return; text then stays empty
      // and the comparison below fails instead of the test hanging.
      if (box == nullptr) {
        modal->close();
        return;
      }
      text = box->text();
      title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }});
    // One string in two encodings: the fixed words are UTF-8 and the name is CP932. Decoding the
    // whole as either one would garble the other part.
    const MessageAnswer answer = desktop.ShowMessage("ファイルが開けません．" + Sjis("表計算.csv"),
                                                     MessageIcon::kExclamation, MessageButtons::kOk);
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(answer, MessageAnswer::kOk);
    QCOMPARE(text, QString("ファイルが開けません．表計算.csv"));
    QCOMPARE(title, QString("Mirn"));
  }

  // The list of sheets: the arrow keys move, Enter takes, Esc cancels, and
  // a double-click takes the entry clicked.
  void aListChosenWithKeysOrTheMouse() {
    QtDesktop desktop;
    const std::vector<std::string> sheets = {"名簿", "Sheet2", "旧"};
    QStringList shown;
    QString question;
    ModalSteps steps({
        [&](QWidget* modal) {
          QCOMPARE(modal->objectName(), QString("ListChooser"));
          QCOMPARE(modal->windowTitle(), QString("Mirn"));
          auto* list = modal->findChild<QListWidget*>("ChooserList");
          for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
          question = modal->findChild<QLabel*>()->text();
          QCOMPARE(QApplication::focusWidget(), list);
          // Two steps down reach index 2 only if the list opens with its first row current.
          QTest::keyClick(list, Qt::Key_Down);
          QTest::keyClick(list, Qt::Key_Down);
          QTest::keyClick(list, Qt::Key_Return);
        },
        [&](QWidget* modal) {
          QTest::keyClick(modal->findChild<QListWidget*>("ChooserList"), Qt::Key_Escape);
        },
        [&](QWidget* modal) {
          auto* list = modal->findChild<QListWidget*>("ChooserList");
          testing::DoubleClick(list, "Sheet2");
        },
    });
    QCOMPARE(desktop.ChooseEntry("読み込むシートを選んでください。", sheets), std::size_t{2});
    // Cancel gives nullopt, so it cannot be mistaken for index 0.
    QCOMPARE(desktop.ChooseEntry("読み込むシートを選んでください。", sheets), std::nullopt);
    QCOMPARE(desktop.ChooseEntry("読み込むシートを選んでください。", sheets), std::size_t{1});
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(shown, (QStringList{"名簿", "Sheet2", "旧"}));
    QCOMPARE(question, QString("読み込むシートを選んでください。"));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::QtDesktopTest)
#include "qt_desktop_test.moc"
