#include "dialogs/frm_pattern.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "widgets/dialog_modality.h"
#include "widgets/command_button.h"
#include "widgets/cp932_text.h"
#include "widgets/focus_frame.h"
#include "widgets/twips.h"
#include "core/platform/help_requests.h"
#include "core/formats/format_commands.h"
#include "core/platform/command_memory.h"

namespace mirn {

FrmPattern::FrmPattern(SharedData& data, Desktop& desktop, FormatMode mode,
                       const std::vector<std::string>& names, TextList& items,
                       const TextList& fields, QWidget* parent)
    : NoCancelDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      data_(data),
      desktop_(desktop),
      mode_(mode),
      items_(items),
      fields_(fields) {
  setObjectName("FrmPattern");
  MakeModalToOwner(*this);
  setWindowTitle(QString::fromUtf8(FormatDialogCaption(mode_)));
  setFixedSize(TwipsSize(5160, 2985));
  // Not centred: the dialog has its own place on the screen.
  move(Px(4305), Px(5115));

  auto* panel1 = new Panel3D(this, "Panel3D1", QRect(0, 0, 5175, 2955));
  prompt_ = new Panel3D(panel1, "Panel3D2", QRect(120, 120, 4935, 375));
  prompt_->setCaption(QString::fromUtf8(FormatDialogPrompt(mode_)));
  auto* panel3 = new Panel3D(panel1, "Panel3D3", QRect(120, 520, 3555, 2355));

  // The simple combo box: an edit field above a list that is always shown.
  auto* combo = new QWidget(panel3);
  combo->setObjectName("CmboPattern");
  combo->setGeometry(TwipsRect(60, 40, 3435, 2295));
  combo->setAutoFillBackground(true);
  QPalette white = combo->palette();
  white.setColor(QPalette::Window, Qt::white);
  combo->setPalette(white);
  auto* layout = new QVBoxLayout(combo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  edit_ = new QLineEdit(combo);
  edit_->setObjectName("CmboPatternEdit");
  list_ = new QListWidget(combo);
  list_->setObjectName("CmboPatternList");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(edit_);
  layout->addWidget(list_);
  names_ = ListWidgetTextList(list_);
  for (const std::string& name : names) names_.Append(name);
  ShowFocusFrame(list_);
  list_->installEventFilter(this);

  QPushButton* ok = AddCommandButton(panel1, "CmdOKButton", "OK", QRect(3780, 600, 1275, 435));
  QPushButton* cancel =
      AddCommandButton(panel1, "CmdCanselButton", "ｷｬﾝｾﾙ", QRect(3780, 1080, 1275, 435));
  QPushButton* help =
      AddCommandButton(panel1, "CmdHelpButton", "ﾍﾙﾌﾟ(&H)", QRect(3780, 1560, 1275, 435));
  QPushButton* remove =
      AddCommandButton(panel1, "CmdDeleteButton", "削 除(&D)", QRect(3780, 2400, 1275, 435));

  connect(list_, &QListWidget::itemClicked, this, &FrmPattern::entryClicked);
  // The edit field of a simple combo box follows its list, whether the entry
  // was clicked or reached with the arrow keys.
  connect(list_, &QListWidget::itemSelectionChanged, this, &FrmPattern::selectionMoved);
  connect(edit_, &QLineEdit::textEdited, this, &FrmPattern::nameEdited);
  // Saving ends with "メモリが足りません。" when memory runs out; the dialog stays.
  connect(ok, &QPushButton::clicked, this,
          WithinMemory(desktop_, [this] { cmdOkButtonClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &FrmPattern::cmdHelpButtonClick);
  connect(remove, &QPushButton::clicked, this,
          WithinMemory(desktop_, [this] { cmdDeleteButtonClick(); }));
  edit_->setFocus();
}

bool FrmPattern::eventFilter(QObject* watched, QEvent* event) {
  // With no entry chosen, Qt's first Down would step past the entry it
  // stands on (and with one entry choose nothing): it chooses that entry.
  if (watched == list_ && event->type() == QEvent::KeyPress && list_->count() > 0 &&
      list_->selectedItems().isEmpty()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      const int row = list_->currentRow() >= 0 ? list_->currentRow() : 0;
      list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      return true;
    }
  }
  return NoCancelDialog::eventFilter(watched, event);
}

void FrmPattern::entryClicked(QListWidgetItem* item) {
  item->setSelected(true);
  edit_->setText(item->text());
}

void FrmPattern::selectionMoved() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (!chosen.isEmpty()) edit_->setText(chosen.front()->text());
}

void FrmPattern::nameEdited() {
  // A typed name is a name of its own: no entry stays chosen.
  list_->clearSelection();
}

void FrmPattern::cmdDeleteButtonClick() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  // The name picked for the deleted entry goes with it, so that OK cannot
  // register it again as a new format by mistake.
  if (!chosen.isEmpty() && edit_->text() == chosen.front()->text()) edit_->clear();
  // The entry Qt moves on to is not the user's choice: the edit field stays.
  const QSignalBlocker quiet(list_);
  DeleteSelectedFormat(data_, names_);
  // Qt moves the selection on to the next entry; after a deletion no entry is
  // chosen, so that OK never loads or replaces a format the user did not pick.
  list_->clearSelection();
  list_->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

void FrmPattern::cmdOkButtonClick() {
  // OK acts on the name the edit field shows: an entry stays chosen only
  // while the edit field holds its name.
  // A typed name that is an entry's chooses that entry, as the edit
  // field of a simple combo box does, so it is never registered twice.
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (chosen.isEmpty() || chosen.front()->text() != edit_->text()) {
    const QList<QListWidgetItem*> named = list_->findItems(edit_->text(), Qt::MatchExactly);
    // Registering under a typed name that is stored already replaces that
    // format: only when the user says so; いいえ leaves the dialog as it was.
    if (mode_ == FormatMode::kRegister && !edit_->text().isEmpty() && !named.isEmpty() &&
        desktop_.ShowMessage(ReplaceFormatQuestion(edit_->text().toStdString()),
                             MessageIcon::kQuestion,
                             MessageButtons::kYesNo) == MessageAnswer::kCancel) {
      edit_->setFocus();
      return;
    }
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    if (!edit_->text().isEmpty() && !named.isEmpty()) named.front()->setSelected(true);
  }
  FormatChoice choice;
  choice.mode = mode_;
  choice.typed_name = ToCp932(edit_->text());
  const bool done = ConfirmFormats(data_, names_, choice, items_, fields_, desktop_,
                                    [this] { emit formatRegistered(); });
  if (done) accept();
}

void FrmPattern::cmdHelpButtonClick() {
  ShowHelpContext(data_.AppDir, kAssignmentHelpContext, desktop_);
}

}  // namespace mirn
