#include "assign/frm_mirn.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <algorithm>

#include "widgets/dialog_modality.h"
#include "widgets/command_button.h"
#include "widgets/cp932_text.h"
#include "widgets/fitted_text.h"
#include "widgets/focus_frame.h"
#include "widgets/fonts.h"
#include "widgets/message_owner.h"
#include "widgets/twips.h"
#include "widgets/window_bounds.h"
#include "core/platform/command_memory.h"
#include "core/convert/column_plan.h"
#include "core/text/fixed_texts.h"
#include "core/windows/help_requests.h"
#include "core/convert/source_check.h"
#include "core/read/source_kind.h"
#include "core/commands/item_commands.h"
#include "core/assignment/heading_choice.h"
#include "core/assignment/heading_names.h"
#include "core/assignment/item_lists.h"
#include "core/assignment/item_making.h"
#include "core/commands/written_status.h"
#include "dialogs/frm_item.h"
#include "dialogs/frm_making.h"
#include "dialogs/frm_pattern.h"
#include "core/settings/ini_file_name.h"
#include "core/formats/format_dialog.h"
#include "core/formats/format_store.h"
#include "core/convert/preview_line.h"
#include "core/commands/reading_settings.h"
#include "core/commands/source_answers.h"
#include "core/convert/split_record.h"
#include "core/write/dest_layouts.h"

namespace mirn {
namespace {

// The preview panel under the design's controls, and the heading choice
// under it.
constexpr int kPreviewHeightTwips = 960;
constexpr int kHeadingBarHeightTwips = 630;
// The encoding and the rules, under the heading choice.
constexpr int kRulesBarHeightTwips = 420;
// The window's note on what the last command did, at the bottom.
constexpr int kNoteHeightTwips = 330;

}  // namespace

FrmMirn::FrmMirn(SharedData& data, Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      data_(data),
      desktop_(desktop) {
  setObjectName("frmMirn");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kAssignmentCaption));
  // The design's 5325 twips, the preview, the heading choice and the rules
  // below them; larger, the lists grow and the controls beside and below
  // them move with their edges.
  resize(TwipsSize(
      9300, 5325 + kPreviewHeightTwips + kHeadingBarHeightTwips + kRulesBarHeightTwips +
                kNoteHeightTwips));
  setMinimumSize(size());
  buildControls();
  for (Stretch& stretch : stretches_) stretch.base = stretch.widget->geometry();

  // The opening sequence.
  CenterWindowOnScreen(*this, desktop_);

  data_.IniFileName = IniFileName(data_.AppDir);
  VectorTextList names;  // the named formats dialog is not open yet
  LoadPatterns(data_, names);
  cmd_read_button_->setEnabled(LoadCommandEnabled(data_.Formats.PatternTitles));

  source_name_panel_->setCaption(FromFileName(data_.SrcFileName));
  dest_name_panel_->setCaption(FromFileName(data_.DstFileName));

  showRecords(1);
  // A new assignment: its items take their own columns alone.
  data_.Recipes.clear();
  InitialItems(data_, fields_, items_);
  showHeadingChoice();
  showReading();
  sizeLists();
  updatePreview();
  list1_->setFocus();
}

void FrmMirn::showRecords(std::size_t n) {
  const std::size_t count = data_.SrcLineCount();
  n = std::clamp<std::size_t>(n, 1, std::max<std::size_t>(count, 1));
  {
    const QSignalBlocker quiet(hscroll1_);
    hscroll1_->setMinimum(1);
    hscroll1_->setMaximum(static_cast<int>(std::max<std::size_t>(count, 1)));
    hscroll1_->setValue(static_cast<int>(n));
    hscroll1_->setEnabled(count > 0);
  }
  if (count > 0) {
    showRecordNumber(n);
    ShowRecord(data_, n, fields_);
    // A record is read from the file's bytes as it is shown: once they are
    // not the file's any more, the user is told (and the writer refuses).
    if (!source_change_told_) {
      if (const std::optional<std::string> changed = SourceChangedMessage(data_)) {
        source_change_told_ = true;
        desktop_.ShowMessage(*changed, MessageIcon::kExclamation, MessageButtons::kOk);
      }
    }
  } else {
    // Nothing to show: the lists hold only their closing entries.
    lbl_rec_cnt_->setText(QString::fromStdString(RecordCounterText(0, 0)));  // fits: no records
    fields_.Clear();
    fields_.Append(std::string(kNoSourceEntry));
  }
  heading_bar_->showFieldCount(count > 0 ? data_.SrcFieldCount() : 0);
}

void FrmMirn::showHeadingChoice() {
  const bool heading = data_.SrcReading.has_heading;
  // Contact cards' heading row is the program's own: never a record.
  const bool fixed = data_.SrcReading.kind == SourceKind::kVcard;
  heading_bar_->showChoice(heading, !heading && LooksLikeHeadings(FirstRecordFields(data_)),
                           heading && !fixed && LooksLikeData(Headings(data_)), fixed);
}

AssignmentState FrmMirn::captureState() const {
  return StateWithRules(
      SplittingOf(data_).rules,
      StateWithJoin(joined(),
                    StateWithSheet(sheetShown(), StateWithHeading(data_.SrcReading.has_heading,
                                                                  CaptureItems(items_)))));
}

void FrmMirn::showReading() {
  rules_bar_->showReading(ReadingEncodingName(data_.SrcReading), SplittingOf(data_).rules,
                          SheetRulesSplitAtTabs(data_));
  rules_bar_->showJoin(data_.SrcReading.quoted_line_breaks &&
                           SplittingOf(data_).rules == SourceRules::kMirn,
                       data_.SrcReading.joined_records > 0);
  // The cells of a workbook or of contact cards are fields already: no
  // splitting rules act on them; the bar says what they are instead.
  rules_bar_->showKind(data_.SrcReading.kind, data_.SrcReading.sheet_name,
                       data_.SrcReading.sheet_names, ReadingEncodingName(data_.SrcReading));
}

void FrmMirn::buildInitialItems(TextList& items) const {
  VectorTextList fields(VectorTextList::Selection::kSingle);
  if (data_.SrcLineCount() > 0) {
    ShowRecord(data_, 1, fields);
  } else {
    fields.Append(std::string(kNoSourceEntry));
  }
  InitialItems(data_, fields, items);
}

bool FrmMirn::itemsAsBuilt() const {
  VectorTextList initial;
  buildInitialItems(initial);
  return SameAssignment(CaptureItems(items_), CaptureItems(initial));
}

void FrmMirn::takeRules(SourceRules rules) {
  if (rules == SplittingOf(data_).rules) return;
  // As with the heading choice: an assignment still as the window built it
  // is built again from the fields the new rules give; otherwise the items
  // keep their names and columns.
  const bool as_built = itemsAsBuilt();
  const std::size_t shown = currentRecord();
  const MessageOwner owner(this);
  if (ReadSourceAgainUnderRules(data_, rules, desktop_)) {
    if (as_built) {
      buildInitialItems(items_);
    }
    showRecords(shown);
    RefreshItemValues(items_, fields_);
  }
  showHeadingChoice();
  showReading();
  sizeLists();
}

bool FrmMirn::joined() const { return data_.SrcReading.joined_records > 0; }

void FrmMirn::takeJoin(bool join) {
  if (join == joined() || !data_.SrcReading.quoted_line_breaks) return;
  // As with the rules: an assignment as built follows the new records.
  const bool as_built = itemsAsBuilt();
  const std::size_t shown = currentRecord();
  const MessageOwner owner(this);
  if (ReadSourceAgainJoined(data_, join, desktop_)) {
    if (as_built) buildInitialItems(items_);
    showRecords(shown);
    RefreshItemValues(items_, fields_);
  }
  showHeadingChoice();
  showReading();
  sizeLists();
}

std::size_t FrmMirn::sheetShown() const {
  const std::vector<std::string>& names = data_.SrcReading.sheet_names;
  const auto at = std::find(names.begin(), names.end(), data_.SrcReading.sheet_name);
  return at == names.end() ? 0 : static_cast<std::size_t>(at - names.begin());
}

void FrmMirn::takeSheet(std::size_t sheet) {
  if (!IsWorkbook(data_.SrcReading.kind) || sheet == sheetShown()) return;
  // As with the rules: an assignment still as the window built it is built
  // again from the new sheet's fields; otherwise the items keep theirs.
  const bool as_built = itemsAsBuilt();
  const MessageOwner owner(this);
  if (ReadSourceAgainOnSheet(data_, sheet, desktop_)) {
    if (as_built) buildInitialItems(items_);
    showRecords(1);
    RefreshItemValues(items_, fields_);
  }
  showHeadingChoice();
  showReading();
  sizeLists();
}

void FrmMirn::rulesChosen(SourceRules rules) {
  runStep([this, rules] { takeRules(rules); });
}

void FrmMirn::takeHeading(bool heading) {
  if (heading == data_.SrcReading.has_heading) return;
  // An assignment still as the window built it is built again under the new
  // choice; otherwise the names the window gave follow, the user's stay.
  const bool as_built = itemsAsBuilt();
  const std::vector<std::string> old_headings = Headings(data_);

  // The record shown stays the one shown, where it is still a record.
  std::size_t shown = currentRecord();
  SetHeadingTaken(data_, heading);
  const bool taken = heading == data_.SrcReading.has_heading;  // not when no record was left
  if (taken) {
    if (as_built) {
      buildInitialItems(items_);
    } else {
      RenameItemsForHeadings(old_headings, Headings(data_), items_);
    }
    shown = heading ? (shown > 1 ? shown - 1 : 1) : shown + 1;
  }
  // Split again in any case: record 1 was split above.
  showRecords(shown);
  if (taken) RefreshItemValues(items_, fields_);
  showHeadingChoice();
  sizeLists();
}

void FrmMirn::showWaitingFiles(const std::vector<std::string>& files) {
  QString caption = QString::fromUtf8(kAssignmentCaption);
  if (!files.empty()) {
    QStringList names;
    for (const std::string& file : files) names << FromFileName(file);
    caption += QString::fromUtf8(" — 閉じると変換を始めるファイル: ") + names.join(QString::fromUtf8("、"));
  }
  setWindowTitle(caption);
}

std::size_t FrmMirn::currentRecord() const { return static_cast<std::size_t>(hscroll1_->value()); }

namespace {

// The buttons whose captions are set in "ＭＳ ゴシック".
QPushButton* Gothic(QPushButton* button) {
  button->setFont(MsGothic(10.5));
  return button;
}

}  // namespace

void FrmMirn::buildControls() {
  auto* panel1 = new Panel3D(this, "Panel3D1", QRect(30, 0, 9495, 5355));
  // How each control follows a larger window: the share of the extra width
  // it moves right, then of the extra height it moves down, then the shares
  // it grows by. The two sides share the extra width.
  const auto stretch = [this](QWidget* widget, double x, double y, double w, double h) {
    stretches_.push_back({widget, {}, x, y, w, h});
  };
  stretch(panel1, 0, 0, 1, 1);

  // The destination side.
  auto* panel2 = new Panel3D(panel1, "Panel3D2", QRect(0, 0, 4095, 5295));
  auto* label1 = new QLabel(QString::fromUtf8("変換先ﾌｧｲﾙ"), panel2);
  label1->setObjectName("Label1");
  label1->setGeometry(TwipsRect(240, 120, 1455, 255));
  dest_name_panel_ = new Panel3D(panel2, "PnlHenkanSaki", QRect(120, 420, 3855, 360));
  dest_name_panel_->setCaptionFont(MsGothic(12));
  dest_name_panel_->setCaptionElidedAtStart(true);
  panel_dest_ = new Panel3D(panel2, "Panel3D4", QRect(120, 840, 3855, 4335), Qt::white);
  stretch(panel2, 0, 0, 0.5, 1);
  stretch(dest_name_panel_, 0, 0, 0.5, 0);
  stretch(panel_dest_, 0, 0, 0.5, 1);
  list1_ = new QListWidget(panel_dest_);
  list1_->setObjectName("List1");
  list1_->setSelectionMode(QAbstractItemView::MultiSelection);  // each click toggles one
  list1_->setFont(MsGothic(10.5));

  // The source side.
  auto* panel5 = new Panel3D(panel1, "Panel3D5", QRect(4080, 0, 4215, 5295));
  auto* label2 = new QLabel(QString::fromUtf8("変換元ﾌｧｲﾙ"), panel5);
  label2->setObjectName("Label2");
  label2->setGeometry(TwipsRect(180, 120, 1455, 255));
  source_name_panel_ = new Panel3D(panel5, "PnlHenkanMoto", QRect(120, 420, 2595, 360));
  source_name_panel_->setCaptionFont(MsGothic(12));
  source_name_panel_->setCaptionElidedAtStart(true);
  auto* panel8 = new Panel3D(panel5, "Panel3D8", QRect(2820, 0, 1395, 885));
  lbl_rec_cnt_ = new QLabel(panel8);
  lbl_rec_cnt_->setObjectName("LblRecCnt");
  lbl_rec_cnt_->setGeometry(TwipsRect(120, 60, 1155, 255));
  lbl_rec_cnt_->setFont(MsGothic(9));
  auto* panel9 = new Panel3D(panel8, "Panel3D9", QRect(120, 315, 1095, 495));
  hscroll1_ = new QScrollBar(Qt::Horizontal, panel9);
  hscroll1_->setObjectName("HScroll1");
  hscroll1_->setGeometry(TwipsRect(60, 60, 975, 375));
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(10);
  hscroll1_->setFocusPolicy(Qt::StrongFocus);
  hscroll1_->installEventFilter(this);
  panel_source_ = new Panel3D(panel5, "Panel3D6", QRect(120, 840, 3975, 3975), Qt::white);
  list2_ = new QListWidget(panel_source_);
  list2_->setObjectName("List2");
  list2_->setSelectionMode(QAbstractItemView::SingleSelection);
  list2_->setFont(MsGothic(10.5));
  stretch(panel5, 0.5, 0, 0.5, 1);
  stretch(source_name_panel_, 0, 0, 0.5, 0);
  stretch(panel8, 0.5, 0, 0, 0);
  stretch(panel_source_, 0, 0, 0.5, 1);

  QPushButton* new_item =
      Gothic(AddCommandButton(panel5, "CmdNewItemButton", "追 加(&N)", QRect(120, 4860, 975, 375)));
  QPushButton* remove =
      Gothic(AddCommandButton(panel5, "CmdDeleteButton", "削 除(&D)", QRect(1140, 4860, 975, 375)));
  QPushButton* find =
      Gothic(AddCommandButton(panel5, "CmdFindButton", "参 照(&F)", QRect(2160, 4860, 975, 375)));
  QPushButton* select =
      Gothic(AddCommandButton(panel5, "CmdSelectButton", "選 択(&S)", QRect(3180, 4860, 975, 375)));

  // The column on the right.
  QPushButton* ok = AddCommandButton(panel1, "CmdOkButton", "確　定", QRect(8340, 120, 885, 435));
  QPushButton* cancel =
      AddCommandButton(panel1, "CmdCancelButton", "ｷｬﾝｾﾙ", QRect(8340, 540, 885, 435));
  QPushButton* help =
      AddCommandButton(panel1, "CmdHelpButton", "ﾍﾙﾌﾟ(&H)", QRect(8340, 1050, 885, 435));
  cmd_read_button_ =
      Gothic(AddCommandButton(panel1, "CmdReadButton", "読込(&R)", QRect(8340, 2700, 885, 405)));
  cmd_read_button_->setEnabled(false);
  QPushButton* write =
      Gothic(AddCommandButton(panel1, "CmdWriteButton", "登録(&W)", QRect(8340, 3120, 885, 405)));
  QPushButton* pattern = Gothic(
      AddCommandButton(panel1, "CmdPatternSetButton", "書式(&P)", QRect(8340, 3540, 885, 405)));

  // Each command a control starts ends with "メモリが足りません。" when
  // memory runs out, and the window goes on.
  const auto command = [this](void (FrmMirn::*slot)()) {
    return WithinMemory(desktop_, [this, slot] { (this->*slot)(); });
  };

  preview_ = new PreviewPanel(this, QRect(30, 5325, 9240, kPreviewHeightTwips - 15));
  heading_bar_ = new HeadingBar(
      this, QRect(30, 5325 + kPreviewHeightTwips, 9240, kHeadingBarHeightTwips - 15));
  connect(heading_bar_, &HeadingBar::headingChosen, this, [this](bool heading) {
    RunWithinMemory(desktop_, [&] { headingChosen(heading); });
  });
  rules_bar_ = new RulesBar(this, QRect(30, 5325 + kPreviewHeightTwips + kHeadingBarHeightTwips,
                                        9240, kRulesBarHeightTwips - 15));
  connect(rules_bar_, &RulesBar::rulesChosen, this, [this](SourceRules rules) {
    RunWithinMemory(desktop_, [&] { rulesChosen(rules); });
  });
  connect(rules_bar_, &RulesBar::joinChosen, this, [this](bool join) {
    RunWithinMemory(desktop_, [&] { runStep([this, join] { takeJoin(join); }); });
  });
  connect(rules_bar_, &RulesBar::sheetChosen, this, [this](std::size_t sheet) {
    RunWithinMemory(desktop_, [&] { runStep([this, sheet] { takeSheet(sheet); }); });
  });
  note_ = new QLabel(this);
  note_->setObjectName("LblNote");
  note_->setGeometry(TwipsRect(
      120, 5325 + kPreviewHeightTwips + kHeadingBarHeightTwips + kRulesBarHeightTwips, 9060,
      kNoteHeightTwips - 15));
  note_->setTextFormat(Qt::PlainText);
  stretch(note_, 0, 1, 1, 0);
  stretch(preview_, 0, 1, 1, 0);
  stretch(heading_bar_, 0, 1, 1, 0);
  stretch(rules_bar_, 0, 1, 1, 0);
  for (QPushButton* button : {new_item, remove, find, select}) stretch(button, 0, 1, 0, 0);

  // Undo and redo, under the column on the right.
  cmd_undo_button_ =
      AddCommandButton(panel1, "CmdUndoButton", "元に戻す", QRect(8340, 4080, 885, 405));
  cmd_redo_button_ =
      AddCommandButton(panel1, "CmdRedoButton", "やり直し", QRect(8340, 4500, 885, 405));
  // CmdMakingButton: the making of the selected item (more columns, steps).
  QPushButton* making =
      AddCommandButton(panel1, "CmdMakingButton", "作り方(&M)", QRect(8340, 4920, 885, 405));
  making->setFont(MsGothic(9));
  making->setToolTip(QString::fromUtf8("選んだ項目に列をつなぎ、値を整えます"));
  connect(making, &QPushButton::clicked, this, command(&FrmMirn::cmdMakingButtonClick));
  list1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    RunWithinMemory(desktop_, [&] { list1ContextMenu(pos); });
  });
  for (QPushButton* button : {cmd_undo_button_, cmd_redo_button_}) {
    button->setFont(MsGothic(9));
    button->setEnabled(false);
  }
  for (QPushButton* button :
       {ok, cancel, help, cmd_read_button_, write, pattern, cmd_undo_button_, cmd_redo_button_,
        making}) {
    stretch(button, 1, 0, 0, 0);
  }
  cmd_undo_button_->setToolTip(QString::fromUtf8("元に戻す (Ctrl+Z)"));
  cmd_redo_button_->setToolTip(QString::fromUtf8("やり直し (Ctrl+Y, Ctrl+Shift+Z)"));
  const auto shortcut = [this, command](QKeySequence keys, void (FrmMirn::*slot)()) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, command(slot));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &FrmMirn::undo);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &FrmMirn::redo);
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &FrmMirn::redo);
  connect(cmd_undo_button_, &QPushButton::clicked, this, command(&FrmMirn::undo));
  connect(cmd_redo_button_, &QPushButton::clicked, this, command(&FrmMirn::redo));

  // The design's focus order, then the two buttons added to it.
  const QList<QWidget*> focus_order = {list1_, list2_, hscroll1_, new_item, find, select, ok,
                                       cancel, help, cmd_read_button_, write, pattern, remove,
                                       cmd_undo_button_, cmd_redo_button_, making};
  for (int i = 1; i < focus_order.size(); ++i) setTabOrder(focus_order[i - 1], focus_order[i]);
  for (QWidget* control : {static_cast<QWidget*>(list1_), static_cast<QWidget*>(list2_),
                           static_cast<QWidget*>(hscroll1_)}) {
    ShowFocusFrame(control);
  }

  items_ = ListWidgetTextList(list1_);
  fields_ = ListWidgetTextList(list2_);

  // Tracking makes a thumb drag browse as it goes, like a change of value.
  hscroll1_->setTracking(true);
  connect(hscroll1_, &QScrollBar::valueChanged, this, &FrmMirn::hScroll1Change);
  connect(new_item, &QPushButton::clicked, this, command(&FrmMirn::cmdNewItemButtonClick));
  connect(remove, &QPushButton::clicked, this, command(&FrmMirn::cmdDeleteButtonClick));
  connect(find, &QPushButton::clicked, this, command(&FrmMirn::cmdFindButtonClick));
  connect(select, &QPushButton::clicked, this, command(&FrmMirn::cmdSelectButtonClick));
  connect(ok, &QPushButton::clicked, this, command(&FrmMirn::cmdOkButtonClick));
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  connect(help, &QPushButton::clicked, this, &FrmMirn::cmdHelpButtonClick);
  connect(pattern, &QPushButton::clicked, this, command(&FrmMirn::openItemNameEditor));
  connect(cmd_read_button_, &QPushButton::clicked, this, command(&FrmMirn::cmdReadButtonClick));
  connect(write, &QPushButton::clicked, this, command(&FrmMirn::cmdWriteButtonClick));
}

bool FrmMirn::eventFilter(QObject* watched, QEvent* event) {
  // Qt's scroll bar leaves the left and right arrow keys alone; a horizontal
  // scroll bar steps through the records with them.
  if (watched == hscroll1_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      hscroll1_->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrmMirn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (stretches_.empty() || stretches_.front().base.isEmpty()) return;  // still being built
  const QSize extra = size() - minimumSize();
  for (const Stretch& s : stretches_) {
    const QRect& base = s.base;
    s.widget->setGeometry(base.x() + static_cast<int>(s.x * extra.width()),
                          base.y() + static_cast<int>(s.y * extra.height()),
                          base.width() + static_cast<int>(s.w * extra.width()),
                          base.height() + static_cast<int>(s.h * extra.height()));
  }
  sizeLists();
}

void FrmMirn::sizeLists() {
  // Each list fills its white panel but for a margin of 30 twips.
  const auto fill = [](QWidget* list, const QWidget* panel) {
    list->setGeometry(Px(30), Px(30), panel->width() - Px(60), panel->height() - Px(60));
  };
  fill(list1_, panel_dest_);
  fill(list2_, panel_source_);
}

void FrmMirn::showRecordNumber(std::size_t n) {
  // From 10,000 records on the counter is wider than its label: it takes the
  // rest of its panel, then a smaller font, so that every digit shows.
  const QWidget* panel = lbl_rec_cnt_->parentWidget();
  SetTextWhole(lbl_rec_cnt_, QString::fromStdString(RecordCounterText(n, data_.SrcLineCount())),
               TwipsRect(120, 60, 1155, 255), MsGothic(9),
               panel->contentsRect().right() - Px(120) + 1);
}

void FrmMirn::hScroll1Change(int value) {
  const std::size_t n = static_cast<std::size_t>(value);
  if (n < 1 || n > data_.SrcLineCount()) return;
  RunWithinMemory(desktop_, [&] {
    showRecords(n);
    RefreshItemValues(items_, fields_);
    sizeLists();
    updatePreview();
  });
}

void FrmMirn::updatePreview() {
  preview_->showKind(data_.DstKind);
  // A made item says how it is made where it stands in the list.
  for (std::size_t j = 0; j + 1 < items_.Count(); ++j) {
    list1_->item(static_cast<int>(j))->setToolTip(
        QString::fromStdString(MakingSummary(MakingOfItem(items_, data_.Recipes, j))));
  }
  if (data_.SrcLineCount() == 0) {
    preview_->showLine(PreviewLine{});
    return;
  }
  const Splitting splitting = SplittingOf(data_);
  const ColumnPlan plan = PlanFromItems(items_, data_.Recipes);
  preview_->showLine(BuildKindPreview(SourceRecord(data_, currentRecord()), splitting.separator,
                                      plan, splitting.rules, data_.DstKind));
}

AssignmentStep FrmMirn::currentStep() const { return {captureState(), data_.Recipes}; }

void FrmMirn::showNote(const std::string& note) {
  note_->setText(QString::fromStdString(note));
  note_->setToolTip(note_->text());
}

template <typename Command>
void FrmMirn::runStep(Command command) {
  showNote({});  // a note speaks of the command before
  AssignmentStep before = currentStep();
  command();
  history_.Record(std::move(before), currentStep());
  cmd_undo_button_->setEnabled(history_.CanUndo());
  cmd_redo_button_->setEnabled(history_.CanRedo());
  updatePreview();
}

void FrmMirn::restoreStep(std::optional<AssignmentStep> state) {
  if (state) {
    showNote({});
    AssignmentState items = std::move(state->items);
    takeRules(RulesOfState(items));
    items = StateWithoutRules(std::move(items));
    takeJoin(JoinOfState(items));
    items = StateWithoutJoin(std::move(items));
    takeSheet(SheetOfState(items));
    items = StateWithoutSheet(std::move(items));
    takeHeading(HeadingOfState(items));
    RestoreItems(ItemsOfState(std::move(items)), fields_, items_);
    data_.Recipes = std::move(state->recipes);
  }
  cmd_undo_button_->setEnabled(history_.CanUndo());
  cmd_redo_button_->setEnabled(history_.CanRedo());
  updatePreview();
}

void FrmMirn::undo() { restoreStep(history_.Undo(currentStep())); }

void FrmMirn::redo() { restoreStep(history_.Redo(currentStep())); }

void FrmMirn::headingChosen(bool heading) {
  if (data_.SrcReading.kind == SourceKind::kVcard) return;  // its headings are the program's
  runStep([this, heading] { takeHeading(heading); });
  // The choice is remembered for the next source; a state file that cannot
  // be written costs only that convenience.
  RememberHeading(data_.SrcReading.has_heading);
}

void FrmMirn::cmdNewItemButtonClick() {
  const MessageOwner owner(this);
  runStep([this] {
    const std::size_t count = items_.Count();
    const std::size_t at = FirstSelected(items_).value_or(0);
    AddNewItem(items_, desktop_);
    if (items_.Count() > count) InsertPlainRecipe(data_.Recipes, at);
  });
}

void FrmMirn::cmdDeleteButtonClick() {
  runStep([this] {
    const std::size_t count = items_.Count();
    const std::optional<std::size_t> at = FirstSelected(items_);
    DeleteItem(items_);
    if (items_.Count() < count && at) RemoveRecipe(data_.Recipes, *at);
  });
}

void FrmMirn::cmdMakingButtonClick() {
  if (const std::optional<std::size_t> at = FirstSelected(items_)) openMaking(*at);
}

void FrmMirn::list1ContextMenu(const QPoint& pos) {
  const int row = list1_->indexAt(pos).row();
  if (row < 0 || static_cast<std::size_t>(row) + 1 >= items_.Count()) return;
  QMenu menu(this);
  QAction* making = menu.addAction(QString::fromUtf8("作り方(&M)..."));
  if (menu.exec(list1_->viewport()->mapToGlobal(pos)) == making) {
    openMaking(static_cast<std::size_t>(row));
  }
}

void FrmMirn::openMaking(std::size_t index) {
  if (index + 1 >= items_.Count()) return;  // the end marker is no item
  runStep([this, index] {
    const std::string record =
        data_.SrcLineCount() > 0 ? SourceRecord(data_, currentRecord()) : std::string();
    FrmMaking dialog(MakingOfItem(items_, data_.Recipes, index),
                     std::string(ItemName(items_.Text(index))), fields_, record,
                     SplittingOf(data_), this);
    if (ExecModal(dialog) != QDialog::Accepted) return;
    if (const std::optional<ItemMaking> making = dialog.making()) {
      SetItemMaking(items_, fields_, data_.Recipes, index, *making);
    }
  });
}

void FrmMirn::cmdFindButtonClick() { FindItem(items_, fields_); }

void FrmMirn::cmdSelectButtonClick() {
  runStep([this] {
    // A column chosen for an item is that column alone.
    const std::optional<std::size_t> at = SelectItem(items_, fields_);
    if (at && MakePlain(data_.Recipes, *at)) showNote(MadePlainNote(items_.Text(*at)));
  });
}

void FrmMirn::cmdOkButtonClick() {
  const MessageOwner owner(this);  // the question and the writer's report are this window's
  WriteProgressDialog progress(this, progress_delay_);
  const std::optional<WriteReport> report = ConfirmWrite(
      data_, items_, desktop_, progress.callback(), SystemFileStore(), progress.checkCallback());
  if (report) {
    // Said here too: the main window's status bar is under this window.
    const std::string line = WrittenStatusText(*report, data_.SrcLineCount(),
                                               FromFileName(data_.DstFileName).toStdString());
    showNote(line);
    emit written(QString::fromStdString(line));
  }
}

void FrmMirn::showFormatDialog(FormatMode mode) {
  VectorTextList names;
  LoadPatterns(data_, names);
  if (const auto trouble = UnreadableStoreMessage(data_)) {
    desktop_.ShowMessage(*trouble, MessageIcon::kExclamation, MessageButtons::kOk);
  }
  FrmPattern dialog(data_, desktop_, mode, names.Texts(), items_, fields_, this);
  connect(&dialog, &FrmPattern::formatRegistered, cmd_read_button_,
          [this] { cmd_read_button_->setEnabled(true); });
  ExecModal(dialog);
  updatePreview();
}

void FrmMirn::cmdReadButtonClick() {
  runStep([this] { showFormatDialog(FormatMode::kLoad); });
}

void FrmMirn::cmdWriteButtonClick() {
  showFormatDialog(FormatMode::kRegister);
  // Whatever the outcome: "--" items show a column number from now on.
  RefreshItemValues(items_, fields_);
  updatePreview();
}

void FrmMirn::openItemNameEditor() {
  runStep([this] {
    FrmItem editor(data_, desktop_, items_, fields_, this);
    ExecModal(editor);
    // An item that took another column takes none of its old recipe with it.
    std::vector<std::size_t> plain_again;
    for (const ColumnChange& change : editor.columnChanges()) {
      if (MakePlain(data_.Recipes, change.index)) plain_again.push_back(change.index);
    }
    showNote(ColumnChangesNote(editor.columnChanges(), items_, plain_again));
  });
}

void FrmMirn::cmdHelpButtonClick() {
  ShowHelpContext(data_.AppDir, kAssignmentHelpContext, desktop_);
}

}  // namespace mirn
