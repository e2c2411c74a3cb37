/*
 * Keeps one program-wide current owner, which nested MessageOwner objects replace and put back, so
 * they must end in reverse order of creation. Message boxes look up their parent here.
 */
#include "widgets/message_owner.h"

#include <QApplication>

namespace mirn {
namespace {

QPointer<QWidget>& CurrentOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

}  // namespace

MessageOwner::MessageOwner(QWidget* window) : previous_(CurrentOwner()) {
  CurrentOwner() = window;
}

MessageOwner::~MessageOwner() { CurrentOwner() = previous_; }

QWidget* MessageOwner::current() { return CurrentOwner().data(); }

QWidget* MessageBoxOwner(QWidget* fallback) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // The QPointer turns null if the named window is destroyed, and a hidden window is passed over
  // too.
  if (QWidget* named = MessageOwner::current(); named != nullptr && named->isVisible()) {
    return named->window();
  }
  if (QWidget* active = QApplication::activeWindow()) return active;
  return fallback;
}

void ActivateAgain(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  QWidget* top = window->window();
  top->raise();
  top->activateWindow();
}

}  // namespace mirn
