// The field assignment window: the destination items beside the fields of one
// source record, browsed with a scroll bar. Its two lists are the assignment
// itself; its buttons edit it, write the destination file and open the
// dialogs for named formats and item names. It is not modal, and it is
// destroyed when it closes, taking the assignment with it.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <vector>

#include "widgets/list_widget_text_list.h"
#include "widgets/panel3d.h"
#include "dialogs/write_progress_dialog.h"
#include "assign/heading_bar.h"
#include "assign/preview_panel.h"
#include "assign/rules_bar.h"
#include "core/assignment/assignment_history.h"
#include "core/platform/desktop.h"
#include "core/formats/format_store.h"
#include "core/convert/shared_data.h"

namespace mirn {

inline constexpr const char* kAssignmentCaption = "ファイル変換－項目割り付け";

class FrmMirn : public QWidget {
  Q_OBJECT

 public:
  // Runs the opening sequence: centred, the store read, record 1 shown and
  // one destination item built per field of it.
  FrmMirn(SharedData& data, Desktop& desktop, QWidget* parent = nullptr);

  std::size_t currentRecord() const;
  // The files of later starts that wait for this window to close, said in
  // its caption (UTF-8 names); none gives the design's caption.
  void showWaitingFiles(const std::vector<std::string>& files);
  // How long 確定 writes before its progress shows (half a second).
  void setProgressDelay(std::chrono::milliseconds delay) { progress_delay_ = delay; }

 signals:
  // 確定 wrote (or failed to write) the destination: the line that says so.
  void written(const QString& status_line);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  void sizeLists();
  void showRecordNumber(std::size_t n);
  // The scroll bar over the records read, and record `n` (the nearest one
  // there is) in the source fields list; the lists' closing entries alone
  // when there are no records.
  void showRecords(std::size_t n);
  // The heading choice of the source as it stands, in the bar that shows it.
  void showHeadingChoice();
  // Record 1 taken as the headings or given back, the lists following.
  void takeHeading(bool heading);
  // The destination items the window builds from record 1 as it stands.
  void buildInitialItems(TextList& items) const;
  // Whether the destination items are still those the window built.
  bool itemsAsBuilt() const;
  // The encoding and rules of the source as read, in the bar that shows them.
  void showReading();
  // The source read again under `rules`, the lists following.
  void takeRules(SourceRules rules);
  // The source read again with its quoted line breaks joined or not.
  void takeJoin(bool join);
  bool joined() const;
  // The workbook read again on sheet `sheet` (from 0), the lists following.
  void takeSheet(std::size_t sheet);
  // The place of the sheet read among the workbook's sheets (0 for a text).
  std::size_t sheetShown() const;
  // The window's undo state: the rules, the heading choice and the items.
  AssignmentState captureState() const;
  // The destination line of the record shown, after every change of either list.
  void updatePreview();
  // The note at the bottom (UTF-8): what the last command did that the lists
  // alone do not show; "" clears it.
  void showNote(const std::string& note);
  // Runs a command that may change the assignment as one step of the history.
  template <typename Command>
  void runStep(Command command);
  void restoreStep(std::optional<AssignmentStep> state);
  // The items and their recipes as they stand, for the history.
  AssignmentStep currentStep() const;
  void undo();
  void redo();

  // Handlers.
  void hScroll1Change(int value);
  void headingChosen(bool heading);
  void rulesChosen(SourceRules rules);
  void cmdNewItemButtonClick();
  void cmdDeleteButtonClick();
  void cmdFindButtonClick();
  void cmdSelectButtonClick();
  // CmdMakingButton ("作り方(&M)") and the items' context menu: the making
  // dialog of one item, one step of the history.
  void cmdMakingButtonClick();
  void list1ContextMenu(const QPoint& pos);
  void openMaking(std::size_t index);
  void cmdOkButtonClick();
  void cmdHelpButtonClick();
  // CmdPatternSetButton ("書式(&P)") opens the item name editor.
  void openItemNameEditor();
  void cmdReadButtonClick();
  void cmdWriteButtonClick();
  void showFormatDialog(FormatMode mode);

  SharedData& data_;
  Desktop& desktop_;
  // The user was told that the records shown are no longer the file's.
  bool source_change_told_ = false;

  // A control that follows a window larger than the design's.
  struct Stretch {
    QWidget* widget;
    QRect base;  // its place at the design's size
    double x, y, w, h;  // shares of the extra width and height it moves and grows by
  };
  std::vector<Stretch> stretches_;

  // The controls the window keeps, each under the design's name.
  Panel3D* panel_dest_ = nullptr;    // Panel3D4: the white frame of List1
  Panel3D* panel_source_ = nullptr;  // Panel3D6: the white frame of List2
  // PnlHenkanSaki (変換先, "converted to"): shows the destination file name.
  Panel3D* dest_name_panel_ = nullptr;
  // PnlHenkanMoto (変換元, "converted from"): shows the source file name.
  Panel3D* source_name_panel_ = nullptr;
  QLabel* lbl_rec_cnt_ = nullptr;       // LblRecCnt: the record counter "No.   n/count"
  QLabel* note_ = nullptr;              // LblNote: what the last command did
  QScrollBar* hscroll1_ = nullptr;      // HScroll1: browses the source records
  QListWidget* list1_ = nullptr;        // List1: the destination items, then the end marker
  QListWidget* list2_ = nullptr;        // List2: the fields of the record shown, then "[--]"
  QPushButton* cmd_read_button_ = nullptr;  // CmdReadButton: "読込(&R)", loads a named format
  PreviewPanel* preview_ = nullptr;         // the destination line of the record shown
  HeadingBar* heading_bar_ = nullptr;       // whether record 1 is taken as the headings
  RulesBar* rules_bar_ = nullptr;           // the encoding, and the rules the fields follow
  QPushButton* cmd_undo_button_ = nullptr;  // CmdUndoButton: "元に戻す"
  QPushButton* cmd_redo_button_ = nullptr;  // CmdRedoButton: "やり直し"
  AssignmentHistory history_;
  std::chrono::milliseconds progress_delay_ = kProgressDelay;
  ListWidgetTextList items_{nullptr};
  ListWidgetTextList fields_{nullptr};
};

}  // namespace mirn
