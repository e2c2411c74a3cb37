// The desktop services with Qt: a message box that names a file shows the
// name legibly, whether its bytes are UTF-8 or CP932; file names are shown
// the same way wherever the windows show them.
#include "widgets/qt_desktop.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "widgets/cp932_text.h"
#include "tests/support/modal_steps.h"
#include "tests/support/sjis.h"

namespace mirn {

using testing::ModalSteps;
using testing::Sjis;

class QtDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void fileNamesAreShownAsUtf8OrElseCp932_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("名簿 2024.csv") << QString("名簿 2024.csv");
    QTest::newRow("CP932") << QByteArray::fromStdString(Sjis("名簿.csv")) << QString("名簿.csv");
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
      if (box == nullptr) {
        modal->close();
        return;
      }
      text = box->text();
      title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }});
    const MessageAnswer answer = desktop.ShowMessage("ファイルが開けません．" + Sjis("表計算.csv"),
                                                     MessageIcon::kExclamation, MessageButtons::kOk);
    QVERIFY(steps.Done() && !steps.Stuck());
    QCOMPARE(answer, MessageAnswer::kOk);
    QCOMPARE(text, QString("ファイルが開けません．表計算.csv"));
    QCOMPARE(title, QString("Mirn"));
  }
};

}  // namespace mirn

QTEST_MAIN(mirn::QtDesktopTest)
#include "qt_desktop_test.moc"
