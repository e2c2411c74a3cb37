/*
 * Sends commands to a HelpWindow through Request and checks what a user would then see: whether
 * the window is open, which page it is on and what text stands there. The pages come from the
 * :/help/ resources, which must be linked into the test program. Widgets are looked up by object
 * name, so renaming HelpText, HelpBackButton or HelpContentsButton makes findChild return null
 * here.
 */
#include "dialogs/help_window.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include "core/windows/help_requests.h"
#include "tests/gui/window_test.h"

namespace mirn {

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The commands are plain numbers cast to HelpCommand, so the rows pin its numeric values too.
  // With command 1 the data picks the page: 4000 gives assign.html, while 1234, which has no page,
  // falls back to the contents.
  void eachRequestShowsItsPage_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<uint>("data");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("contents") << 3 << 0u << "contents.html" << "Mirn ヘルプ 目次";
    QTest::newRow("help on help") << 4 << 0u << "howto.html" << "ヘルプの使い方";
    QTest::newRow("assignment window") << 1 << 4000u << "assign.html" << "項目割り付けウィンドウ";
    QTest::newRow("item name editor") << 1 << 6000u << "item_names.html"
                                      << "項目名の設定 (「書式」ダイアログ)";
    QTest::newRow("unknown context") << 1 << 1234u << "contents.html" << "Mirn ヘルプ 目次";
  }
  void eachRequestShowsItsPage() {
    QFETCH(int, command);
    QFETCH(uint, data);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    HelpWindow help;
    help.Request(HelpFilePath("/opt/mirn"), static_cast<HelpCommand>(command), data);
    QVERIFY(help.isVisible());
    QCOMPARE(help.currentPage(), page);
    const QString text = help.findChild<QTextBrowser*>("HelpText")->toPlainText();
    QVERIFY2(text.startsWith(heading), qPrintable(text.left(40)));
  }

  void quitClosesTheWindowAndIsHarmlessWhenNothingIsOpen() {
    HelpWindow help;
    // Quit comes first on a window never shown, and must not open it.
    help.Request("", HelpCommand::kQuit, 0);
    QVERIFY(!help.isVisible());
    help.Request(HelpFilePath("/opt/mirn"), HelpCommand::kIndex, 0);
    QVERIFY(help.isVisible());
    help.Request("", HelpCommand::kQuit, 0);
    QVERIFY(!help.isVisible());
  }

  void everyLinkLeadsToAPageAndBackReturns() {
    HelpWindow help;
    help.Request("", HelpCommand::kIndex, 0);
    auto* text = help.findChild<QTextBrowser*>("HelpText");
    const QStringList pages{"contents.html", "convert.html", "assign.html", "item_names.html",
                            "howto.html",    "preview.html", "check.html",  "undo.html",
                            "heading.html",  "unicode.html", "recent.html", "batch.html"};
    for (const QString& page : pages) {
      QFile file(":/help/" + page);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
      const QString html = QString::fromUtf8(file.readAll());
      // Captures the page without its anchor: howto.html#keys gives howto.html. Whether the anchor
      // exists in the target is not checked.
      QRegularExpression link("href=\"([a-z_]+\\.html)(#[a-z]+)?\"");
      for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(pages.contains(target), qPrintable(page + " -> " + target));
      }
    }

    // Setting the source stands for a followed link and leaves contents.html in the history for
    // Back.
    text->setSource(QUrl("qrc:/help/convert.html"));
    QCOMPARE(help.currentPage(), QString("convert.html"));
    auto* back = help.findChild<QPushButton*>("HelpBackButton");
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(help.currentPage(), QString("contents.html"));
    text->setSource(QUrl("qrc:/help/howto.html"));
    help.findChild<QPushButton*>("HelpContentsButton")->click();
    QCOMPARE(help.currentPage(), QString("contents.html"));
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::HelpWindowTest)
#include "help_window_test.moc"
