// The program's dialogs are modal to the window that opened them and its
// owners (the main window above all), not to the whole program: the help
// window, a program of its own on the original platform, stays usable while
// a dialog waits. A dialog without an owner is modal to the whole program.
#pragma once

#include <QDialog>

namespace mirn {

inline void MakeModalToOwner(QDialog& dialog) {
  dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                            : Qt::ApplicationModal);
}

}  // namespace mirn
