/*
 * Checks the about box against fixed system figures, both as a widget built directly and as a
 * modal dialog driven through its whole life. A fake figure source counts its calls and scales the
 * free memory by that count, so a displayed memory line reveals which reading it came from. The
 * tests look labels up by object name and compare exact texts, positions and font metrics. The
 * shared counter has to return to zero before each test, or the expected memory texts no longer
 * match.
 */
#include "dialogs/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/gui/window_test.h"

namespace mirn {
namespace {

using testing::ModalSteps;
using testing::RecordingDesktop;

// Each reading gives other figures, as a running system does.
int g_readings = 0;
// The counter goes up before it is used, so the first call gives 12,345,678 free bytes and the
// second 24,691,356. Only the free memory changes between calls.
SystemFigures CountingFigures() {
  ++g_readings;
  SystemFigures figures;
  figures.win_flags = kWfEnhanced | kWf80x87;
  figures.free_bytes = 12'345'678ull * static_cast<std::uint64_t>(g_readings);
  figures.system_resources = 72;
  figures.gdi_resources = 85;
  figures.user_resources = 72;
  return figures;
}

// Aborts on a missing label because QVERIFY returns without a value and so cannot be used in a
// function that returns a string.
QString Text(QWidget* box, const char* name) {
  auto* label = box->findChild<QLabel*>(name);
  if (label == nullptr) qFatal("no label %s", name);
  return label->text();
}

}  // namespace

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function.
  void init() { g_readings = 0; }

  void showsTheFiguresOfTheOpening() {
    RecordingDesktop desktop;
    QWidget owner;
    owner.setWindowIcon(QIcon(":/mirn_icon.xpm"));
    AboutBox box(&owner, desktop, CountingFigures);

    // Building the box takes exactly one reading, before it is ever shown.
    QCOMPARE(g_readings, 1);
    QCOMPARE(box.windowTitle(), QString("バージョン情報"));
    QCOMPARE(box.size(), TwipsSize(6825, 3390));
    QCOMPARE(box.pos(), QPoint((1024 - Px(6825)) / 2, (768 - Px(3390)) / 2));
    QCOMPARE(box.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(Text(&box, "Label1"), QString("MIRN"));
    QCOMPARE(Text(&box, "Label2"), QString("Version 1.00"));
    QCOMPARE(Text(&box, "Label3"), QString("住所録用 CSV ファイル変換ツール"));
    QCOMPARE(Text(&box, "Label4"), QString());
    QCOMPARE(Text(&box, "Label5"), QString("386エンハンスド モード"));
    QCOMPARE(Text(&box, "Label8"), QString("数値演算プロセッサ：あり"));
    // 12,345,678 / 1024 is 12,056.3, shown as 12,056.
    QCOMPARE(Text(&box, "Label6"), QString("メモリ            ：12,056 KB 使用可能"));
    QCOMPARE(Text(&box, "r0"), QString("システム  リソース：72% 使用可能"));
    QCOMPARE(Text(&box, "r1"), QString("(GDI：85% , USER：72%)"));

    // The information lines stand one under another in the fixed-pitch font,
    // each sized to its text.
    const QFont info_font = NamedFont("Terminal", 12);
    const char* const info[] = {"Label5", "Label8", "Label6", "r0", "r1"};
    const int tops[] = {1620, 1980, 2340, 2700, 3060};
    for (int i = 0; i < 5; ++i) {
      auto* label = box.findChild<QLabel*>(info[i]);
      QCOMPARE(label->pos(), QPoint(Px(1500), Px(tops[i])));
      QCOMPARE(label->font().family(), info_font.family());
      QVERIFY(label->width() >= QFontMetrics(info_font).horizontalAdvance(label->text()));
    }
    auto* image = box.findChild<QLabel*>("Image1");
    QCOMPARE(image->geometry(), TwipsRect(600, 240, 480, 480));
    QVERIFY(!image->pixmap().isNull());
    QCOMPARE(box.findChild<QFrame*>("Line1")->geometry().top(), Px(1440) - 1);
    auto* ok = box.findChild<QPushButton*>("Command1");
    QCOMPARE(ok->geometry(), TwipsRect(5640, 180, 972, 432));
    QVERIFY(ok->isDefault());
  }

  void theColonsLineUpInTheFixedPitchFont() {
    // Columns of the fixed texts before the full-width colon, a double-byte
    // character counting two: 18 in each line.
    const QFont font = NamedFont("Terminal", 12);
    const QFontMetrics metrics(font);
    const QString lines[] = {"数値演算プロセッサ：", "メモリ            ：", "システム  リソース："};
    // The text is measured without its last character, the colon, which gives the position where
    // the colon starts.
    const int colon_at = metrics.horizontalAdvance(lines[0].left(lines[0].size() - 1));
    for (const QString& line : lines) {
      QCOMPARE(metrics.horizontalAdvance(line.left(line.size() - 1)), colon_at);
    }
    // For example, メモリ counts 6 and the 12 spaces after it bring it to 18.
    QCOMPARE(colon_at, 18 * metrics.horizontalAdvance(' '));
  }

  void okClosesEscDoesNotAndEveryOpeningReadsAfresh() {
    RecordingDesktop desktop;
    QWidget owner;
    QStringList memory_lines;
    bool open_after_esc = false;
    // The steps must be in place before the first opening, since each call below blocks until its
    // box is closed. One step serves each opening.
    ModalSteps steps({
        [&](QWidget* box) {
          memory_lines << Text(box, "Label6");
          QTest::keyClick(box, Qt::Key_Escape);
          // Recorded here and verified after the loop, because a failed QVERIFY inside the lambda
          // would leave only the lambda.
          open_after_esc = box->isVisible();
          QTest::keyClick(box, Qt::Key_Return);  // OK is the default button
        },
        [&](QWidget* box) {
          memory_lines << Text(box, "Label6");
          box->findChild<QPushButton*>("Command1")->click();
        },
        [&](QWidget* box) { box->close(); },  // the window's close command
    });
    ShowAboutBox(&owner, desktop, CountingFigures);
    ShowAboutBox(&owner, desktop, CountingFigures);
    ShowAboutBox(&owner, desktop, CountingFigures);
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(open_after_esc);
    QCOMPARE(g_readings, 3);
    // Two lines for three readings, as the last step closes its box without noting the text. The
    // second reading is 24,112.65 KB and shows as 24,113, so the figure is rounded to the nearest
    // KB, not cut off.
    QCOMPARE(memory_lines, (QStringList{"メモリ            ：12,056 KB 使用可能",
                                        "メモリ            ：24,113 KB 使用可能"}));
  }
};

}  // namespace mirn

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
MIRN_WINDOW_TEST(mirn::AboutBoxTest)
#include "about_box_test.moc"
