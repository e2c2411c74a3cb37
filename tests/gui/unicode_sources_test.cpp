// Today's files and today's typing through the windows: a UTF-8 export with a
// heading line and a quoted line break converted from the menu to the file,
// and the JIS forms of the CP932 pairs (〜 − ‖ ¢ £ ¬) typed into item names,
// format names and file names.
#include <QAction>
#include <QCheckBox>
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
#include "dialogs/frm_item.h"
#include "tests/support/modal_steps.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/widget_actions.h"
#include "tests/gui/window_test.h"

namespace mirn {

namespace fs = std::filesystem;
using namespace testing;  // the fakes and the widget actions

namespace {

// The destination bytes of rows of values: quoted, joined by commas, CR LF.
std::string Destination(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i > 0 ? ",\"" : "\"") + row[i] + "\"";
    text += "\r\n";
  }
  return Sjis(text);
}

// Types `text` key by key, as a keyboard that produces these characters does.
void TypeKeys(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The six data records of the sample exports, as the destination holds them
// with one item per heading. The exports differ in the 𠮷 of record 3 (〓 in
// the Unicode ones), in its quoted note and in record 5's joined address
// (the spreadsheet rules, the default for Unicode, undo the quoting; Mirn's
// keep doubled quotes), and in record 4's 😀.
std::string SampleDestination(const char* yoshida, const char* note_3, const char* address_5,
                              const char* note_4) {
  return Destination({
      {"井上 さくら", "いのうえ さくら", "719-7766", "岡山県倉敷市大手町2-20-1", "086-406-2467",
       "sakura@example.jp", "", ""},
      {"藤井 大樹", "ふじい だいき", "629-6994", "京都府京都市中京区東雲7丁目24番37号",
       "075-688-7146", "", "有限会社青葉建設", "総務部"},
      {yoshida, "よしだ はなこ", "836-9324", "福岡県北九州市小倉北区大手町2-23-14", "092-495-1450",
       "hanako@example.jp", "株式会社青葉建設, 東京支社", note_3},
      {"山本 修", "やまもと おさむ", "706-6683", "岡山県岡山市北区松原５－２０－１７",
       "086-471-8520", "", "", note_4},
      {"髙橋 智子", "たかはし ともこ", "040-6802", address_5, "011-723-4569", "tomoko@example.jp",
       "富士見物産", "住所は2行"},
      {"木村 誠", "きむら まこと", "150-0001", "東京都渋谷区神宮前1-2-3", "03-1234-5678", "",
       "ｶﾌﾞｼｷｶﾞｲｼｬ ﾃｽﾄ", ""},
  });
}

void Press(QWidget* window, const char* button) {
  QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace

class UnicodeSourcesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ScratchDir> scratch_;
  std::string state_file_;
  SharedData data_;
  RecordingDesktop desktop_;

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    scratch_->Write("contacts_utf8.csv",
                    ReadBytes(std::string(MIRN_TEST_DATA_DIR "/contacts_utf8.csv")));
    fs::current_path(scratch_->path());
    data_ = SharedData();
    data_.AppDir = scratch_->path().string();  // the settings file goes there
    state_file_ = KeepStateIn(*scratch_);
    desktop_ = RecordingDesktop();
  }
  void cleanup() {
    fs::current_path("/");
    scratch_.reset();
  }

  void aUtf8ExportWithHeadingsFromTheMenuToTheFile() {
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    auto* convert = main_window.findChild<QAction*>("mnuFConvert0");
    // はい to UTF-8, OK on the report. The spreadsheet rules, taken for a
    // UTF-8 source, find the quoted line break themselves: nothing to ask.
    desktop_.answers = {MessageAnswer::kOk, MessageAnswer::kOk, MessageAnswer::kOk};
    {
      ModalSteps steps({
          [&](QWidget* d) {
            auto* heading = Child<QCheckBox>(d, "chkHeading");
            QVERIFY(heading->isVisible());
            QVERIFY(!heading->isChecked());  // off until the user says so
            QTest::mouseClick(heading, Qt::LeftButton, {}, QPoint(6, heading->height() / 2));
            QVERIFY(heading->isChecked());
            // Alt+E toggles it too, and it takes no Tab stop.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(!heading->isChecked());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(heading->isChecked());
            QCOMPARE(heading->focusPolicy(), Qt::NoFocus);
            DoubleClick(Child<QListWidget>(d, "filFiles"), "contacts_utf8.csv");
          },
          [&](QWidget* d) {
            QVERIFY(!Child<QCheckBox>(d, "chkHeading")->isVisible());  // not for a destination
            QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return);
          },
      });
      convert->trigger();
      QVERIFY(steps.Done() && !steps.Stuck());
    }
    const std::vector<std::string> texts = desktop_.MessageTexts();
    QCOMPARE(texts.size(), std::size_t{2});
    QCOMPARE(texts[0], QuestionAboutFile(kBareUtf8Question, data_.SrcFileName));
    QVERIFY(data_.SrcFileName.ends_with("contacts_utf8.csv"));
    QCOMPARE(texts[1], std::string("変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。\n"
                                   "シフトJIS にない文字 (〓 に置き換え): 2\n"
                                   "  3 件目 1 列目 𠮷 (U+20BB7)\n"
                                   "  4 件目 8 列目 😀 (U+1F600)"));

    FrmMirn* window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr && window->isVisible());
    QCOMPARE(Child<QLabel>(window, "LblRecCnt")->text(), QString("No.   1/   6"));
    const QStringList items = Texts(Child<QListWidget>(window, "List1"));
    QCOMPARE(items.size(), 9);  // eight headings and the end marker
    QCOMPARE(items[0], QString("名前      : [ 1] : 井上 さくら"));
    QCOMPARE(items[5], QString("メールアド: [ 6] : sakura@example.jp"));
    QCOMPARE(items[7], QString("メモ      : [ 8] : "));

    Press(window, "CmdOkButton");
    // A new file, no error: only the check before writing, which names the
    // characters written as 〓 once more, answered 続行.
    QCOMPARE(desktop_.messages.size(), std::size_t{3});
    QCOMPARE(desktop_.messages[2].buttons, MessageButtons::kContinueCancel);
    QVERIFY(desktop_.messages[2].text.find("𠮷 (U+20BB7)") != std::string::npos);
    const std::string expected = SampleDestination("〓田 花子", "\"要\"確認",
                                                   "北海道札幌市北区中町6-1-25 第二ビル 3F",
                                                   "メール連絡可〓");
    QVERIFY(ReadBytes("contacts_utf8.mrs") == expected);
    Press(window, "CmdCancelButton");
    QTRY_VERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);

    // The choice is remembered in the state file, never in the settings
    // file, and the next source chooser comes up with it.
    QVERIFY(ReadBytes(state_file_).find("[Options]\r\nheading=1\r\n") != std::string::npos);
    QVERIFY(ReadBytes("Mirn.ini").find("heading") == std::string::npos);
    ModalSteps again({[&](QWidget* d) {
      QVERIFY(Child<QCheckBox>(d, "chkHeading")->isChecked());
      QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Escape);
    }});
    convert->trigger();
    QVERIFY(again.Done() && !again.Stuck());
  }

  void eachSampleExportFromTheMenuToTheFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("menu_item");
    QTest::addColumn<int>("questions");  // asked before the report
    QTest::addColumn<QString>("last_question");
    QTest::addColumn<bool>("report");    // characters became 〓
    QTest::addColumn<QByteArray>("expected");
    const char* joined = "北海道札幌市北区中町6-1-25 第二ビル 3F";
    const QString bare_utf8 = QString::fromUtf8(kBareUtf8Question);
    const std::string sheet = SampleDestination("〓田 花子", "\"要\"確認", joined, "メール連絡可〓");
    QTest::newRow("UTF-8 without mark") << "contacts_utf8.csv" << "mnuFConvert0" << 1 << bare_utf8
                                        << true << QByteArray::fromStdString(sheet);
    QTest::newRow("UTF-8 with mark") << "excel_utf8_bom.csv" << "mnuFConvert0" << 0 << QString()
                                     << true << QByteArray::fromStdString(sheet);
    QTest::newRow("UTF-16LE TAB") << "excel_unicode.txt" << "mnuFConvert1" << 0 << QString()
                                  << true << QByteArray::fromStdString(sheet);
    // A CP932 source keeps its own bytes: its 髙 is the NEC-selected 0xEEE0.
    std::string sjis = SampleDestination("吉田 花子", "\"\"要\"\"確認", joined, "メール連絡可");
    sjis.replace(sjis.find(Sjis("髙")), 2, "\xEE\xE0");
    QTest::newRow("CP932") << "header_sjis.csv" << "mnuFConvert0" << 1
                           << QString::fromUtf8(kJoinQuestion) << false
                           << QByteArray::fromStdString(sjis);
  }

  void eachSampleExportFromTheMenuToTheFile() {
    QFETCH(QString, file);
    QFETCH(QString, menu_item);
    QFETCH(int, questions);
    QFETCH(QString, last_question);
    QFETCH(bool, report);
    QFETCH(QByteArray, expected);
    const std::string name = file.toStdString();
    scratch_->Write(name, ReadBytes(std::string(MIRN_TEST_DATA_DIR "/") + name));
    // As an older Mirn remembered it.
    scratch_->Write("Mirn.ini", "[Options]\r\nheading=1\r\n");
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    ModalSteps steps({
        [&](QWidget* d) {
          QVERIFY(Child<QCheckBox>(d, "chkHeading")->isChecked());  // remembered
          DoubleClick(Child<QListWidget>(d, "filFiles"), file);
        },
        [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
    });
    main_window.findChild<QAction*>(menu_item.toLatin1().constData())->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    const std::vector<std::string> texts = desktop_.MessageTexts();
    QCOMPARE(texts.size(), static_cast<std::size_t>(questions + (report ? 1 : 0)));
    if (questions > 0) {
      // The question names its file.
      QVERIFY(data_.SrcFileName.ends_with(name));
      QCOMPARE(texts[static_cast<std::size_t>(questions) - 1],
               QuestionAboutFile(last_question.toStdString(), data_.SrcFileName));
    }
    if (report) QVERIFY(texts.back().find("  3 件目 1 列目 𠮷 (U+20BB7)") != std::string::npos);

    FrmMirn* window = main_window.findChild<FrmMirn*>("frmMirn");
    QVERIFY(window != nullptr);
    QCOMPARE(Child<QLabel>(window, "LblRecCnt")->text(), QString("No.   1/   6"));
    Press(window, "CmdOkButton");
    const std::string dest = name.substr(0, name.find('.')) + ".mrs";
    QVERIFY(ReadBytes(dest) == expected.toStdString());
  }

  void aUtf8SourceReadAsItsBytesWhenTheUserSaysNo() {
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    desktop_.answers = {MessageAnswer::kCancel, MessageAnswer::kCancel};  // いいえ, いいえ
    ModalSteps steps({
        [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "contacts_utf8.csv"); },
        [&](QWidget* d) { QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return); },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(data_.SrcFileName.ends_with("contacts_utf8.csv"));
    QCOMPARE(desktop_.MessageTexts(),
             (std::vector<std::string>{QuestionAboutFile(kBareUtf8Question, data_.SrcFileName),
                                       QuestionAboutFile(kJoinQuestion, data_.SrcFileName)}));
    QCOMPARE(data_.SrcLineCount(), std::size_t{8});  // the heading, both halves of record 5
    QCOMPARE(std::string(data_.SrcLines[1]), std::string("名前,ふりがな,郵便番号,住所,電話番号,"
                                                         "メールアドレス,会社名,メモ"));
  }

  void cancelOnTheReportEndsTheCommand() {
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    // はい to UTF-8, キャンセル on the report.
    desktop_.answers = {MessageAnswer::kOk, MessageAnswer::kCancel};
    ModalSteps steps({
        [&](QWidget* d) { DoubleClick(Child<QListWidget>(d, "filFiles"), "contacts_utf8.csv"); },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());  // no destination chooser came up
    QCOMPARE(desktop_.messages.size(), std::size_t{2});
    QCOMPARE(desktop_.messages[1].buttons, MessageButtons::kOkCancel);
    QVERIFY(main_window.findChild<FrmMirn*>("frmMirn") == nullptr);
    QCOMPARE(data_.SrcLineCount(), std::size_t{0});
  }

  void theJisFormsTypedIntoNamesTakeTheCp932Bytes() {
    // The item name editor (書式(&P)) and the named formats dialog (登録(&W)).
    data_.SrcLines = SourceLines::FromBytes("a,b\r\n");
    auto* window = new FrmMirn(data_, desktop_);
    window->show();
    ModalSteps steps({
        [&](QWidget* d) {
          auto* row1 = d->findChild<QLineEdit*>("txtItemName_1");
          row1->selectAll();
          TypeKeys(row1, "〜−‖¢£");  // five JIS forms, 10 bytes
          auto* row2 = d->findChild<QLineEdit*>("txtItemName_2");
          row2->selectAll();
          CommitText(row2, "¬氏名");  // as an input method commits it
          Press(d, "CmdOKButton");
        },
        [&](QWidget* d) {
          CommitText(Child<QLineEdit>(d, "CmboPatternEdit"), "A〜B");
          Press(d, "CmdOKButton");
        },
    });
    Press(window, "CmdPatternSetButton");
    Press(window, "CmdWriteButton");
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(desktop_.messages.empty());  // nothing refused
    // Shown as the CP932 forms, stored as the CP932 bytes.
    QCOMPARE(Texts(Child<QListWidget>(window, "List1")).value(0),
             QString("～－∥￠￡: [ 1] : a"));
    const std::string ini = ReadBytes(scratch_->File("Mirn.ini"));
    QVERIFY(ini.find("A\x81\x60" "B") != std::string::npos);
    QVERIFY(ini.find("\x81\x60\x81\x7C\x81\x61\x81\x91\x81\x92" "01" "\x81\xCA" +
                     Sjis("氏名") + "    02") != std::string::npos);
    delete window;
  }

  void aTypedFileNameWithTheJisFormIsTakenAsTyped() {
    const std::string name = "名簿〜.csv";
    scratch_->Write(name, "a,b\r\n");
    MirnWnd main_window(data_, desktop_);
    main_window.show();
    ModalSteps steps({
        [&](QWidget* d) {
          auto* box = Child<QLineEdit>(d, "txtFileName");
          box->selectAll();
          TypeKeys(box, QString::fromStdString(name));
          QTest::keyClick(box, Qt::Key_Return);
        },
        [&](QWidget* d) {
          QCOMPARE(Child<QLineEdit>(d, "txtFileName")->text(), QString("名簿〜.mrs"));
          QTest::keyClick(Child<QLineEdit>(d, "txtFileName"), Qt::Key_Return);
        },
    });
    main_window.findChild<QAction*>("mnuFConvert0")->trigger();
    QVERIFY(steps.Done() && !steps.Stuck());
    QVERIFY(desktop_.messages.empty());
    QCOMPARE(data_.SrcFileName, name);  // the file system's own bytes, as typed
    QCOMPARE(data_.SrcLineCount(), std::size_t{1});
  }
};

}  // namespace mirn

MIRN_WINDOW_TEST(mirn::UnicodeSourcesTest)
#include "unicode_sources_test.moc"
