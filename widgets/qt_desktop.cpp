#include "widgets/qt_desktop.h"

#include <QApplication>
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
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  ActivateAgain(parent);
  return answer == QMessageBox::Ok ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

void QtDesktop::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

ScreenSize QtDesktop::Screen() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect geometry = screen->geometry();
  return {Twips(geometry.width()), Twips(geometry.height())};
}

void QtDesktop::WinHelp(const std::string& help_file, HelpCommand command, std::uint32_t data) {
  if (help_viewer_ != nullptr) help_viewer_->Request(help_file, command, data);
}

}  // namespace mirn
