// The main window: an MDI frame that carries the menu bar and whose client
// area stays empty. Every piece of work happens in windows its menu opens.
// Closing it, for whatever reason, releases the help viewer and ends the
// program (the `ended` signal), discarding any other window.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/desktop.h"
#include "core/convert/shared_data.h"
#include "core/commands/source_answers.h"

class QAction;
class QMenu;

namespace mirn {

class FileDlgChooser;
class FrmMirn;

// Asked when a conversion starts while the assignment window is open.
inline constexpr const char* kCloseOpenConversionQuestion =
    "変換中の項目割り付けを閉じて、新しい変換を始めますか？\n"
    "書式に登録していない割り付けは残りません。";

// Asked when the exit command (Ctrl+Q) runs while the assignment window is open.
inline constexpr const char* kExitWithOpenConversionQuestion =
    "変換中の項目割り付けを閉じて、Mirn を終了しますか？\n"
    "書式に登録していない割り付けは残りません。";

// Asked before a file handed over by a later start is converted, once the
// assignment window it waited for has closed; followed by the file's name.
inline constexpr const char* kStartWaitingFileQuestion = "待っていたファイルの変換を始めますか？\n";

inline constexpr const char* kMainWindowCaption = "ファイル変換";
inline constexpr int kMainWindowWidthTwips = 9435;
inline constexpr int kMainWindowHeightTwips = 5220;

class MirnWnd : public QMainWindow {
  Q_OBJECT

 public:
  MirnWnd(SharedData& data, Desktop& desktop, QWidget* parent = nullptr);
  ~MirnWnd() override;

  // Centres the window on the screen, keeping its size.
  void centerOnScreen();

  // The conversion command with `file_name` as its source, without the
  // source chooser: the file is read, the destination chooser opens with
  // the proposed name, then the field assignment window. A dropped file, a
  // recent source and `mirn FILE` start here. A cancelled destination
  // choice ends the command.
  void convertSource(const std::string& file_name, ConvMode conv_mode);

  // Files named to `mirn` (at start, or by a later start): the window comes
  // to the front and each file is converted in turn (convertSource, the mode
  // by its name), each once no dialog and no assignment window is open.
  void receiveFiles(const std::vector<std::string>& files);
  // Takes the files of later starts from the local socket `name`.
  void listenForFiles(const QString& name);

  // The hint the empty client area shows.
  static constexpr const char* kDropHint =
      "変換元のファイルをここにドロップすると、変換を始めます";

 signals:
  // The main window has closed: the program ends now.
  void ended();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createMenus();
  QAction* addItem(QMenu* menu, const char* object_name, const char* caption);

  // The assignment window on the chosen files, once both are chosen.
  void openAssignmentWindow();
  // One conversion at a time: with the assignment window open, it is
  // brought to the front and the user is asked whether to close it for a new
  // conversion. True when none is open any more (closed at はい, or none was).
  bool closeAssignmentWindowForNew();
  // The same before the exit command ends the program: `question` is asked.
  bool closeAssignmentWindow(const char* question);
  // The recent sources after the file menu's own items.
  void showRecentSources();
  // Converts the next received file when nothing else is open.
  void convertNextReceived();

  // Menu commands.
  void mnuFConvertClick(ConvMode mode);
  // "Mirnの終了(&X)" and Ctrl+Q: an open assignment is not dropped unasked.
  void mnuFExitClick();
  void mnuHContentsClick();
  void mnuHHowtoClick();
  void mnuHAboutClick();

  SharedData& data_;
  std::unique_ptr<AnswerMemory> answers_;  // the answers about each source, in the state file
  Desktop& desktop_;
  QMdiArea* mdi_area_;  // MdiClient: the frame's client area, always empty
  std::unique_ptr<FileDlgChooser> file_dlg_;  // the file chooser of both file choices
  QPointer<FrmMirn> assignment_window_;       // open until it closes itself
  QMenu* file_menu_ = nullptr;  // mnuFile: "ﾌｧｲﾙ(&F)", the recent sources at its end
  QList<QAction*> recent_actions_;  // a separator and one item per recent source
  std::vector<std::string> received_;  // files of `mirn FILE...` still to convert
  bool waited_ = false;  // the files received waited for an assignment window
};

}  // namespace mirn
