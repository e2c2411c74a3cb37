// The program's dialogs are modal to the window that opened them and its
// owners (the main window above all), not to the whole program: the help
// window, a program of its own on the original platform, stays usable while
// a dialog waits. A dialog without an owner is modal to the whole program.
#pragma once

#include <QDialog>
#include <QPointer>

#include "widgets/message_owner.h"

namespace mirn {

inline void MakeModalToOwner(QDialog& dialog) {
  dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                            : Qt::ApplicationModal);
}

// Shows `dialog` modally and, once it closes, gives the activation back to
// the window that opened it (the window system does not always do so).
inline int ExecModal(QDialog& dialog) {
  const QPointer<QWidget> owner = dialog.parentWidget();
  const int result = dialog.exec();
  ActivateAgain(owner.data());
  return result;
}

}  // namespace mirn
