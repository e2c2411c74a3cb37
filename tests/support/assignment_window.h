// Window tests: a field assignment window opened on made-up records, with a
// recording desktop and a program directory of its own for the settings file.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

#include "assign/frm_mirn.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn::testing {

class AssignmentWindow {
 public:
  // `ini`, when given, is the settings file the window finds.
  explicit AssignmentWindow(const std::string& source, ConvMode mode = kCommaMode,
                            const std::string& ini = "") {
    if (!ini.empty()) program_dir.Write("Mirn.ini", ini);
    data.ConvMode = mode;
    data.SrcFileName = "MEIBO.CSV";
    data.DstFileName = program_dir.File("MEIBO.mrs");
    data.SrcLines = SourceLines::FromBytes(source);
    data.AppDir = program_dir.path().string();
    window = new FrmMirn(data, desktop);
    window->show();
  }
  ~AssignmentWindow() { delete window; }

  QListWidget* List(const char* name) { return window->findChild<QListWidget*>(name); }
  QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(name); }
  QScrollBar* Scroll() { return window->findChild<QScrollBar*>("HScroll1"); }
  void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
  void ClickEntry(const char* list, int row) {
    QListWidget* widget = List(list);
    widget->scrollToItem(widget->item(row));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(widget->item(row)).center());
  }

  // Presses `button` and runs `steps` in the modal dialog it opens; false
  // when no dialog came up.
  template <typename Steps>
  bool WithDialog(const char* button, Steps steps) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      ran = true;
      steps(dialog);
      if (dialog->isVisible()) dialog->close();
    });
    Click(button);
    return ran;
  }
  static void Press(QWidget* dialog, const char* name) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton);
  }

  ScratchDir program_dir;
  SharedData data;
  RecordingDesktop desktop;
  QPointer<FrmMirn> window;
};

}  // namespace mirn::testing
