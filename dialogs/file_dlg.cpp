#include "dialogs/file_dlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <functional>

#include "widgets/command_button.h"
#include "widgets/cp932_text.h"
#include "widgets/dialog_modality.h"
#include "widgets/fitted_text.h"
#include "widgets/focus_frame.h"
#include "widgets/panel3d.h"
#include "widgets/twips.h"
#include "widgets/window_bounds.h"
#include "core/choose/directory_listing.h"
#include "core/choose/file_name_check.h"
#include "core/platform/file_store.h"
#include "core/choose/file_types.h"
#include "core/platform/help_requests.h"
#include "dialogs/heading_check_box.h"
#include "dialogs/rules_choice.h"

namespace mirn {
namespace {

constexpr int kDialogWidthTwips = 8265;
constexpr int kDialogHeightTwips = 4530;
constexpr int kPathRole = Qt::UserRole;  // an entry's path or name, in the file system's bytes

// The directory list opens an entry on a double-click and on Enter, so that
// Enter there enters the directory instead of pressing OK.
class DirectoryTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  std::function<void(QTreeWidgetItem*)> opened;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
      event->accept();
      opened(currentItem());
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }
  // Every entry is always open: only the indentation shows the depth.
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

// The file list changes the name box only for what the user does in it: a
// click, a double-click or a keyboard move. Qt also makes the first entry
// current when the list merely gets the focus; that names nothing.
class FileList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void(int)> moved;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) moved(currentRow());
  }
};

std::string Bytes(const QVariant& value) { return value.toByteArray().toStdString(); }
QVariant BytesValue(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

// Where the lists open: the process's current directory, or the root when
// the system does not tell it.
std::string StartingDirectory(FileStore& files) {
  const std::string directory = CurrentDirectoryName(files);
  return directory.empty() ? "/" : directory;
}

// The last name of an absolute path ("/" for the root).
std::string LastName(const std::string& path) {
  return path == "/" ? path : path.substr(path.rfind('/') + 1);
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, QRect geometry,
                 QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

}  // namespace

FileDlg::FileDlg(SharedData& data, Desktop& desktop, QWidget* parent, FileStore& files)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      data_(data),
      desktop_(desktop),
      files_(files) {
  setObjectName("FileDlg");
  MakeModalToOwner(*this);
  setFixedSize(TwipsSize(kDialogWidthTwips, kDialogHeightTwips));
  QPalette grey = palette();
  grey.setColor(QPalette::Window, kPanelGrey);
  setPalette(grey);
  setAutoFillBackground(true);
  createControls();

  // The load step.
  CenterWindowOnScreen(*this, desktop_);
  directory_ = StartingDirectory(files_);
  listing_ = ReadDirectoryListing(directory_, files_);  // reported when the first type is chosen
  showListing();
  AddHeadingCheckBox(*this, data_);
  AddRulesChoice(*this, data_);
}

void FileDlg::createControls() {
  txt_file_name_ = new QLineEdit(QStringLiteral("*.csv"), this);
  txt_file_name_->setObjectName("txtFileName");
  txt_file_name_->setGeometry(TwipsRect(180, 540, 2715, 405));

  auto* files = new FileList(this);
  files->moved = [this](int row) { pickFile(row); };
  fil_files_ = files;
  fil_files_->setObjectName("filFiles");
  fil_files_->setGeometry(TwipsRect(180, 1080, 2715, 2190));

  comb_filetype_ = new QComboBox(this);
  comb_filetype_->setObjectName("combFiletype");
  comb_filetype_->setGeometry(TwipsRect(180, 3840, 2715, 390));

  lbl_current_dir_ = AddLabel(this, "lblCurrentDir", "", TwipsRect(3300, 600, 2295, 315), nullptr);

  auto* tree = new DirectoryTree(this);
  tree->setObjectName("dirDirs");
  tree->setGeometry(TwipsRect(3300, 1020, 2775, 2130));
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setIndentation(Px(150));
  tree->opened = [this](QTreeWidgetItem* item) { openDirectoryEntry(item); };
  dir_dirs_ = tree;

  // A single root: choosing it keeps the directory shown, as choosing the
  // drive already shown does.
  drv_drives_ = new QComboBox(this);
  drv_drives_->setObjectName("drvDrives");
  drv_drives_->setGeometry(TwipsRect(3300, 3840, 2775, 390));
  drv_drives_->addItem(QStringLiteral("/"));

  AddLabel(this, "lblFileName", "ファイル名(&N):", TwipsRect(180, 240, 1935, 315), txt_file_name_);
  AddLabel(this, "lblFileType", "ファイル形式(&T):", TwipsRect(180, 3480, 2715, 315),
           comb_filetype_);
  AddLabel(this, "lblDirectories", "ディレクトリ(&D):", TwipsRect(3300, 240, 2355, 315), dir_dirs_);
  AddLabel(this, "lblDrives", "ドライブ(&V):", TwipsRect(3300, 3420, 2715, 315), drv_drives_);

  cmd_ok_ = AddCommandButton(this, "cmdOk", "OK", QRect(6540, 180, 1515, 495));
  cmd_ok_->setDefault(true);
  cmd_cancel_ = AddCommandButton(this, "cmdCancel", "ｷｬﾝｾﾙ", QRect(6540, 780, 1515, 495));
  cmd_help_ = AddCommandButton(this, "cmdHelp", "ﾍﾙﾌﾟ(&H)", QRect(6600, 1560, 1455, 495));
  // Here, unlike the other windows, a focused button takes Enter, as the
  // buttons of the standard file dialog do.
  for (QPushButton* button : {cmd_ok_, cmd_cancel_, cmd_help_}) button->setAutoDefault(true);

  for (QWidget* control : {static_cast<QWidget*>(fil_files_), static_cast<QWidget*>(dir_dirs_)}) {
    ShowFocusFrame(control);
  }
  setTabOrder(txt_file_name_, fil_files_);
  setTabOrder(fil_files_, dir_dirs_);
  setTabOrder(dir_dirs_, drv_drives_);
  setTabOrder(drv_drives_, cmd_ok_);
  setTabOrder(cmd_ok_, cmd_cancel_);
  setTabOrder(cmd_cancel_, comb_filetype_);
  setTabOrder(comb_filetype_, cmd_help_);
  txt_file_name_->setFocus();

  connect(txt_file_name_, &QLineEdit::textChanged, this, &FileDlg::updateOkButton);
  connect(comb_filetype_, &QComboBox::activated, this, &FileDlg::applyFileType);
  connect(dir_dirs_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { openDirectoryEntry(item); });
  connect(fil_files_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { pickFile(fil_files_->row(item)); });
  connect(fil_files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    pickFile(fil_files_->row(item));
    okAction();
  });
  connect(cmd_ok_, &QPushButton::clicked, this, &FileDlg::okAction);
  connect(cmd_cancel_, &QPushButton::clicked, this, &FileDlg::reject);
  connect(cmd_help_, &QPushButton::clicked, this,
          [this] { ShowHelpContents(data_.AppDir, desktop_); });
}

void FileDlg::setMode(ChooserMode mode) {
  // Only a new mode resets the source's controls: showing the same chooser
  // again leaves them as the user set them.
  if (mode == mode_) return;
  mode_ = mode;
  emit modeChanged(mode);
}

void FileDlg::clearFileTypes() { comb_filetype_->clear(); }

void FileDlg::addFileType(const QString& text) { comb_filetype_->addItem(text); }

int FileDlg::selectedFileType() const { return comb_filetype_->currentIndex(); }

void FileDlg::selectFileType(int index) {
  comb_filetype_->setCurrentIndex(index);
  applyFileType(index);
}

void FileDlg::setFileName(const QString& name) { txt_file_name_->setText(name); }

void FileDlg::setFileNameBytes(const std::string& name) {
  // A name proposed in another directory (a dropped file's, a recent
  // source's) is listed with its directory, so that the list shows where
  // the name box points. A directory that cannot be opened leaves the
  // listing as it was; the name still says where the file goes.
  if (!name.empty() && name.front() == '/') {
    const std::string dir = DirectoryOf(name);
    const DirectoryListing listing = ReadDirectoryListing(dir, files_);
    if (dir != directory_ && listing.ok && files_.ChangeDirectory(dir) == 0) {
      directory_ = dir;
      listing_ = listing;
      showListing();
    }
  }
  showGivenName(name);
}

QString FileDlg::fileName() const { return txt_file_name_->text(); }

bool FileDlg::showsGivenName() const {
  return given_name_ && txt_file_name_->text() == given_name_->shown;
}

std::string FileDlg::fileNameBytes() const {
  // A name the user did not change keeps its bytes, also when they are not UTF-8.
  if (showsGivenName()) return given_name_->bytes;
  return ToFileName(txt_file_name_->text());
}

void FileDlg::showGivenName(const std::string& bytes) {
  const QString shown = FromFileName(bytes);
  given_name_ = GivenName{bytes, shown};
  txt_file_name_->setText(shown);
}

void FileDlg::applyFileType(int index) {
  if (index < 0) return;
  const std::optional<std::string> pattern =
      FileTypeWildcard(mode_, data_.ConvMode, static_cast<std::size_t>(index));
  if (!pattern) return;
  txt_file_name_->setText(FromFileName(*pattern));
  pattern_ = *pattern;
  reloadFiles();
}

bool FileDlg::enterDirectory(const std::string& path) {
  if (path == directory_) return true;  // the directory shown already: nothing changes
  DirectoryListing listing = ReadDirectoryListing(path, files_);
  FileError error = listing.error;
  if (listing.ok) error = FileErrorOf(files_.ChangeDirectory(path), path);
  if (!error.ok()) {
    desktop_.ShowMessage(CannotOpenDirectoryMessage(error), MessageIcon::kExclamation,
                         MessageButtons::kOk);
    showListing();  // back on the directory shown before
    return false;
  }
  directory_ = path;
  listing_ = std::move(listing);
  showListing();
  txt_file_name_->setText(FromFileName(pattern_));
  return true;
}

void FileDlg::reloadFiles() {
  DirectoryListing listing = ReadDirectoryListing(directory_, files_);
  if (listing.ok) {
    listing_ = std::move(listing);
  } else {
    desktop_.ShowMessage(CannotOpenDirectoryMessage(listing.error),
                         MessageIcon::kExclamation, MessageButtons::kOk);
  }
  showListing();
}

void FileDlg::showListing() {
  SetTextElidedAtStart(lbl_current_dir_, FromFileName(directory_));

  dir_dirs_->clear();
  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QTreeWidgetItem* current = nullptr;
  for (const std::string& path : PathFromRoot(directory_)) {
    const std::string name = LastName(path);
    auto* item = current == nullptr ? new QTreeWidgetItem(dir_dirs_) : new QTreeWidgetItem(current);
    item->setText(0, FromFileName(name));
    item->setIcon(0, open_icon);
    item->setData(0, kPathRole, BytesValue(path));
    current = item;
  }
  for (const std::string& name : listing_.subdirectories) {
    auto* item = new QTreeWidgetItem(current);
    item->setText(0, FromFileName(name));
    item->setIcon(0, closed_icon);
    item->setData(0, kPathRole, BytesValue(SubdirectoryPath(directory_, name)));
  }
  dir_dirs_->expandAll();
  dir_dirs_->setCurrentItem(current);

  const QSignalBlocker blocker(fil_files_);
  fil_files_->clear();
  for (const std::string& name : MatchingFiles(listing_.files, pattern_)) {
    auto* item = new QListWidgetItem(FromFileName(name), fil_files_);
    item->setData(kPathRole, BytesValue(name));
  }
}

void FileDlg::openDirectoryEntry(QTreeWidgetItem* item) {
  if (item != nullptr) enterDirectory(Bytes(item->data(0, kPathRole)));
}

void FileDlg::pickFile(int row) {
  QListWidgetItem* item = fil_files_->item(row);
  if (item != nullptr) showGivenName(Bytes(item->data(kPathRole)));
}

void FileDlg::updateOkButton() { cmd_ok_->setEnabled(!txt_file_name_->text().isEmpty()); }

void FileDlg::okAction() {
  const QString name = txt_file_name_->text();
  if (name.isEmpty()) return;  // OK is disabled then; a double-click cannot reach here either
  // The name check is for typed names: a name taken from the listing (or
  // proposed by the program) is the file system's own and always passes.
  if (!showsGivenName() && !IsAcceptedFileName(ToFileName(name))) {
    desktop_.ShowMessage(kBadFileNameMessage, MessageIcon::kExclamation, MessageButtons::kOk);
    txt_file_name_->setFocus();
    txt_file_name_->setSelection(0, static_cast<int>(name.size()));
    return;
  }
  accept();  // only hides: the next showing starts here
}

FileDlgChooser::FileDlgChooser(SharedData& data, Desktop& desktop, QWidget* parent,
                               FileStore& files)
    : data_(data), desktop_(desktop), files_(files), parent_(parent) {}

FileDlgChooser::~FileDlgChooser() { delete dialog_.data(); }

FileDlg& FileDlgChooser::dialog() const {
  if (dialog_.isNull()) dialog_ = new FileDlg(data_, desktop_, parent_.data(), files_);
  return *dialog_;
}

void FileDlgChooser::SetCaption(const std::string& caption, ChooserMode mode) {
  dialog().setWindowTitle(QString::fromStdString(caption));
  dialog().setMode(mode);
}

void FileDlgChooser::ClearFileTypes() { dialog().clearFileTypes(); }

void FileDlgChooser::AddFileType(const std::string& text) {
  dialog().addFileType(QString::fromStdString(text));
}

void FileDlgChooser::SelectFileType(std::size_t index) {
  dialog().selectFileType(static_cast<int>(index));
}

std::size_t FileDlgChooser::SelectedFileType() const {
  const int index = dialog().selectedFileType();
  return index < 0 ? 0 : static_cast<std::size_t>(index);
}

void FileDlgChooser::SetFileName(const std::string& name) { dialog().setFileNameBytes(name); }

std::string FileDlgChooser::FileName() const { return dialog().fileNameBytes(); }

WindowRect FileDlgChooser::Bounds() const { return mirn::Bounds(dialog()); }

void FileDlgChooser::MoveTo(int left, int top) { mirn::MoveTo(dialog(), left, top); }

bool FileDlgChooser::ShowModal() {
  // OK accepts; cancel, Esc and the close command reject.
  if (ExecModal(dialog()) == QDialog::Accepted) return true;
  delete dialog_.data();  // unloaded: the next use loads a fresh one
  return false;
}

}  // namespace mirn
