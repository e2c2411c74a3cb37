#include "app/mirn_wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QIcon>
#include <QMenuBar>

#include "widgets/message_owner.h"
#include "app/file_hand_off.h"
#include "widgets/twips.h"
#include "widgets/window_bounds.h"
#include "assign/frm_mirn.h"
#include "core/commands/source_answers.h"
#include "core/commands/start_conversion.h"
#include "core/windows/help_requests.h"
#include "core/settings/ini_file_name.h"
#include "core/platform/command_memory.h"
#include "core/platform/file_store.h"
#include "core/settings/recent_sources.h"
#include "core/settings/state_file.h"
#include "widgets/cp932_text.h"
#include "dialogs/about_box.h"
#include "dialogs/file_dlg.h"

namespace mirn {
namespace {

// Restores `window` even from the task bar and makes it the active one.
void BringToFront(QWidget& window) {
  if (window.isMinimized()) window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace

MirnWnd::MirnWnd(SharedData& data, Desktop& desktop, QWidget* parent)
    : QMainWindow(parent),
      data_(data),
      desktop_(desktop),
      mdi_area_(new QMdiArea(this)),
      file_dlg_(std::make_unique<FileDlgChooser>(data, desktop, this)) {
  setObjectName("MirnWnd");
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  setWindowIcon(QIcon(":/mirn_icon.xpm"));
  mdi_area_->setObjectName("MdiClient");
  setCentralWidget(mdi_area_);
  // The client area stays empty: it tells what a drop does.
  auto* hint = new QLabel(QString::fromUtf8(kDropHint), mdi_area_->viewport());
  hint->setObjectName("LblDropHint");
  hint->setAlignment(Qt::AlignCenter);
  hint->setStyleSheet("color: #606060;");
  auto* hint_layout = new QVBoxLayout(mdi_area_->viewport());
  hint_layout->addWidget(hint);
  statusBar()->setObjectName("StatusBar");
  createMenus();
  resize(TwipsSize(kMainWindowWidthTwips, kMainWindowHeightTwips));
  setAcceptDrops(true);
  showRecentSources();
  // The answers about a source are kept per file, so that the same file
  // asks once; the file is named as the program opens it, from the
  // directory the chooser left current.
  answers_ = std::make_unique<StateFileAnswers>(StateFileName(), [](const std::string& name) {
    return AbsoluteSourceName(name, CurrentDirectoryName());
  });
  data_.SrcAnswers = answers_.get();
}

MirnWnd::~MirnWnd() {
  if (data_.SrcAnswers == answers_.get()) data_.SrcAnswers = nullptr;
}

QAction* MirnWnd::addItem(QMenu* menu, const char* object_name, const char* caption) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(object_name);
  return action;
}

void MirnWnd::createMenus() {
  QMenu* file_menu = menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
  file_menu_ = file_menu;
  file_menu->setObjectName("mnuFile");
  QAction* convert_csv = addItem(file_menu, "mnuFConvert0", "CSVﾌｧｲﾙの変換(&I)...");
  QAction* convert_tab = addItem(file_menu, "mnuFConvert1", "TABﾌｧｲﾙの変換(&T)...");
  file_menu->addSeparator()->setObjectName("mnuFSep1");
  QAction* exit = addItem(file_menu, "mnuFExit", "Mirnの終了(&X)");

  QMenu* help_menu = menuBar()->addMenu(QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
  help_menu->setObjectName("mnuHelp");
  QAction* contents = addItem(help_menu, "mnuHContents", "目次(&C)");
  addItem(help_menu, "mnuHSearch", "キーワードで検索(&S)...");  // no command bound to it
  QAction* howto = addItem(help_menu, "mnuHHowto", "ヘルプの使い方(&H)");
  help_menu->addSeparator()->setObjectName("mnuHSep1");
  QAction* about = addItem(help_menu, "mnuHAbout", "バージョン情報(&A)...");

  // Shortcuts of today's programs beside the access keys.
  convert_csv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  contents->setShortcut(QKeySequence(Qt::Key_F1));

  // The two conversion items are one item array with a single handler.
  // The conversion command, started here or by convertSource, ends with
  // "メモリが足りません。" when memory runs out, and the program goes on.
  connect(convert_csv, &QAction::triggered, this,
          WithinMemory(desktop_, [this] { mnuFConvertClick(kCommaMode); }));
  connect(convert_tab, &QAction::triggered, this,
          WithinMemory(desktop_, [this] { mnuFConvertClick(kTabMode); }));
  connect(exit, &QAction::triggered, this, &MirnWnd::mnuFExitClick);
  connect(contents, &QAction::triggered, this, &MirnWnd::mnuHContentsClick);
  connect(howto, &QAction::triggered, this, &MirnWnd::mnuHHowtoClick);
  connect(about, &QAction::triggered, this, &MirnWnd::mnuHAboutClick);
}

void MirnWnd::centerOnScreen() {
  CenterWindowOnScreen(*this, desktop_);
}

void MirnWnd::closeEvent(QCloseEvent* event) {
  // The close is never refused.
  QuitHelp(desktop_);
  event->accept();
  emit ended();
}

void MirnWnd::mnuFConvertClick(ConvMode mode) {
  // One conversion at a time: the open assignment window holds records and
  // an assignment that a new choice of files would pull from under it.
  if (!closeAssignmentWindowForNew()) return;
  const MessageOwner owner(this);
  if (StartConversion(data_, {mode, std::nullopt}, *file_dlg_, Bounds(*this), desktop_) ==
      StartEnd::kChosen) {
    openAssignmentWindow();
  }
}

void MirnWnd::mnuFExitClick() {
  if (closeAssignmentWindow(kExitWithOpenConversionQuestion)) close();
}

bool MirnWnd::closeAssignmentWindowForNew() {
  return closeAssignmentWindow(kCloseOpenConversionQuestion);
}

bool MirnWnd::closeAssignmentWindow(const char* question) {
  if (!assignment_window_) return true;
  FrmMirn* window = assignment_window_;
  // Brought back to the user even from the task bar, with the question.
  BringToFront(*window);
  // A dialog of the window still waits for its answer (the window runs its
  // loop): that dialog comes to the front, and the window stays.
  for (QDialog* dialog : window->findChildren<QDialog*>()) {
    if (!dialog->isVisible()) continue;
    dialog->raise();
    dialog->activateWindow();
    return false;
  }
  const MessageOwner owner(window);
  if (desktop_.ShowMessage(question, MessageIcon::kQuestion,
                           MessageButtons::kYesNo) != MessageAnswer::kOk) {
    return false;
  }
  window->close();
  delete window;  // at once: the new conversion's records replace its own
  return true;
}

void MirnWnd::openAssignmentWindow() {
  statusBar()->clearMessage();
  assignment_window_ = new FrmMirn(data_, desktop_, this);
  connect(assignment_window_, &FrmMirn::written, this,
          [this](const QString& line) { statusBar()->showMessage(line); });
  // A file received meanwhile waits for the window to close.
  connect(assignment_window_, &QObject::destroyed, this, &MirnWnd::convertNextReceived,
          Qt::QueuedConnection);
  assignment_window_->show();
  // The source goes to the top of the recent list. A settings file that
  // cannot be written costs only this convenience, so it is not reported.
  // The list is program state: it never touches the settings file.
  const std::string state = StateFileName();
  const std::string name =
      AbsoluteSourceName(data_.SrcFileName, CurrentDirectoryName());
  // A list that could not be read is not written over: no entry is lost.
  RememberRecentSource(state, IniFileName(data_.AppDir), {data_.ConvMode, name});
  showRecentSources();
}

void MirnWnd::convertSource(const std::string& file_name, ConvMode conv_mode) {
  // A first record too large for the memory ends the command, not the program.
  RunWithinMemory(desktop_, [&] {
    if (!closeAssignmentWindowForNew()) return;
    const MessageOwner owner(this);
    if (StartConversion(data_, {conv_mode, file_name}, *file_dlg_, Bounds(*this), desktop_) ==
        StartEnd::kChosen) {
      openAssignmentWindow();
    }
  });
}

void MirnWnd::showRecentSources() {
  // An item may be the one whose command is running: it goes when that ends.
  for (QAction* action : recent_actions_) {
    file_menu_->removeAction(action);
    action->setObjectName(QString());
    action->deleteLater();
  }
  recent_actions_.clear();
  const std::vector<RecentSource> recent =
      ReadRecentSources(StateFileName(), IniFileName(data_.AppDir));
  if (recent.empty()) return;
  QAction* separator = file_menu_->addSeparator();
  separator->setObjectName("mnuFSep2");
  recent_actions_ << separator;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    const RecentSource source = recent[i];
    QString shown = FromFileName(source.file_name);
    shown.replace("&", "&&");
    QAction* action = file_menu_->addAction(QString("&%1 %2").arg(i + 1).arg(shown));
    action->setObjectName(QString("mnuFRecent%1").arg(i + 1));
    connect(action, &QAction::triggered, this,
            [this, source] { convertSource(source.file_name, source.conv_mode); });
    recent_actions_ << action;
  }
}

namespace {

// A dropped source is read, never taken: the drop answers with a copy (or a
// link) whatever the drag proposes, so that the program the file came from
// never deletes it as after a move. False when the drag offers neither, or
// not one local file.
bool AcceptAsCopy(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls[0].isLocalFile()) return false;
  const Qt::DropActions offered = event->possibleActions();
  if (offered & Qt::CopyAction) {
    event->setDropAction(Qt::CopyAction);
  } else if (offered & Qt::LinkAction) {
    event->setDropAction(Qt::LinkAction);
  } else {
    return false;
  }
  event->accept();
  return true;
}

}  // namespace

void MirnWnd::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptAsCopy(event)) event->ignore();
}

void MirnWnd::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptAsCopy(event)) event->ignore();
}

void MirnWnd::dropEvent(QDropEvent* event) {
  if (!AcceptAsCopy(event)) {
    event->ignore();
    return;
  }
  const QList<QUrl> urls = event->mimeData()->urls();
  const std::string name = ToFileName(urls[0].toLocalFile());
  // The choosers are modal: they open once the drop has finished.
  QTimer::singleShot(0, this, [this, name] { convertSource(name, ModeForSourceName(name)); });
}

void MirnWnd::receiveFiles(const std::vector<std::string>& files) {
  received_.insert(received_.end(), files.begin(), files.end());
  BringToFront(*this);
  // A start without files: the running windows come forward.
  if (files.empty() && assignment_window_) BringToFront(*assignment_window_);
  // The choosers are modal: they open once the caller (a socket's signal) is done.
  QTimer::singleShot(0, this, &MirnWnd::convertNextReceived);
}

void MirnWnd::convertNextReceived() {
  if (received_.empty()) return;
  // One conversion at a time: the files wait, unasked, for the open
  // assignment window to close.
  if (assignment_window_) {
    assignment_window_->showWaitingFiles(received_);
    BringToFront(*assignment_window_);
    waited_ = true;
    return;
  }
  // A dialog of ours is open: the file waits until it has closed.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(250, this, &MirnWnd::convertNextReceived);
    return;
  }
  const std::string name = received_.front();
  received_.erase(received_.begin());
  // A file that waited while the user worked starts only when the user says so.
  if (waited_) {
    const MessageOwner owner(this);
    if (desktop_.ShowMessage(kStartWaitingFileQuestion + FromFileName(name).toStdString(),
                             MessageIcon::kQuestion,
                             MessageButtons::kYesNo) != MessageAnswer::kOk) {
      waited_ = !received_.empty();
      convertNextReceived();
      return;
    }
  }
  waited_ = false;
  convertSource(name, ModeForSourceName(name));
  if (!assignment_window_) {
    convertNextReceived();
  } else if (!received_.empty()) {
    // The files named with this one follow it; the window says which.
    assignment_window_->showWaitingFiles(received_);
  }
}

void MirnWnd::listenForFiles(const QString& name) {
  // Owned by the window: it ends with it.
  auto* server = new FileHandOffServer(name, this);
  connect(server, &FileHandOffServer::filesReceived, this, &MirnWnd::receiveFiles);
}

void MirnWnd::mnuHContentsClick() { ShowHelpContents(data_.AppDir, desktop_); }

void MirnWnd::mnuHHowtoClick() { ShowHelpOnHelp(desktop_); }

void MirnWnd::mnuHAboutClick() { ShowAboutBox(this, desktop_); }

}  // namespace mirn
