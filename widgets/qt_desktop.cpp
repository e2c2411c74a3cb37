/*
 * Gives the core its desktop through Qt: message boxes, a list to choose from, the busy cursor,
 * the screen size and help requests. Both kinds of dialog find their owner through
 * MessageBoxOwner, run modally under an arrow cursor and then give that owner the activation back.
 * Message texts pass through FromMessageText, so a CP932 file name inside them stays readable.
 */
#include "widgets/qt_desktop.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "widgets/cp932_text.h"
#include "widgets/message_owner.h"
#include "widgets/twips.h"

namespace mirn {

MessageAnswer QtDesktop::ShowMessage(const std::string& text, MessageIcon icon,
                                     MessageButtons buttons, const std::string& title) {
  // The owner is found before the box exists; once open, the box would itself be the active modal
  // widget.
  QWidget* parent = MessageBoxOwner(message_parent_);
  QMessageBox box(parent);
  // Modal to its own window only: the help window stays usable meanwhile.
  box.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  box.setObjectName("MessageBox");
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(FromMessageText(text));
  switch (icon) {
    case MessageIcon::kNone: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::kQuestion: box.setIcon(QMessageBox::Question); break;
  }
  if (buttons == MessageButtons::kOkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else if (buttons == MessageButtons::kYesNo) {
    // はい and いいえ answer as OK and Cancel do.
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // The button exists only after setStandardButtons, so the captions are replaced afterwards.
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("はい(&Y)"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("いいえ(&N)"));
  } else if (buttons == MessageButtons::kContinueCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("続行"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setDefaultButton(QMessageBox::Ok);
  // A message never shows under the hourglass.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow goes on top of the hourglass, and the restore after
  // exec brings the hourglass back.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  ActivateAgain(parent);
  // Every button set uses only Ok and Cancel, so this one test serves them all: はい and 続行 arrive
  // as Ok. Escape counts as Cancel where that button exists, but with OK alone it answers Ok.
  return answer == QMessageBox::Ok ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

std::optional<std::size_t> QtDesktop::ChooseEntry(const std::string& text,
                                                  const std::vector<std::string>& entries) {
  QWidget* parent = MessageBoxOwner(message_parent_);
  QDialog dialog(parent);
  dialog.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  dialog.setObjectName("ListChooser");
  dialog.setWindowTitle(QString::fromUtf8(kAppTitle));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(FromMessageText(text), &dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("ChooserList");
  for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
  // With no entries there is no row 0, the current row stays -1, and even OK then returns nothing.
  list->setCurrentRow(0);
  label->setBuddy(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Activating an entry, by Enter or a double click for example, accepts it at once without the OK
  // button.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);
  list->setFocus();
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = dialog.exec();
  if (busy) QApplication::restoreOverrideCursor();
  ActivateAgain(parent);
  if (answer != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  // Rows were added in the order of `entries`, so the row number is the index into it.
  return static_cast<std::size_t>(list->currentRow());
}

void QtDesktop::SetBusy(bool busy) {
  if (busy) {
    // Each call with true pushes another cursor, so it needs its own call with false before the
    // normal cursor returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

ScreenSize QtDesktop::Screen() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect geometry = screen->geometry();
  // The geometry is in pixels and is converted, as the caller expects twips.
  return {Twips(geometry.width()), Twips(geometry.height())};
}

void QtDesktop::WinHelp(const std::string& help_file, HelpCommand command, std::uint32_t data) {
  // A request is dropped silently while no help viewer is set.
  if (help_viewer_ != nullptr) help_viewer_->Request(help_file, command, data);
}

}  // namespace mirn
