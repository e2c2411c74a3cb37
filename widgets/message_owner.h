// The window on whose behalf the program asks the user something. A message
// box belongs to the window that asked and that window is active again when
// the box closes, also when a second box follows at once (before the window
// system has given the activation back). A modal dialog that is open asks for
// itself; a window that is not modal names itself for the time of a command.
#pragma once

#include <QPointer>
#include <QWidget>

namespace mirn {

class MessageOwner {
 public:
  explicit MessageOwner(QWidget* window);
  ~MessageOwner();
  MessageOwner(const MessageOwner&) = delete;
  MessageOwner& operator=(const MessageOwner&) = delete;

  // The window named by the innermost MessageOwner alive, or null.
  static QWidget* current();

 private:
  QPointer<QWidget> previous_;
};

// The window a message box shown now belongs to: the modal dialog that is
// open, else the window that named itself, else the active window, else
// `fallback`.
QWidget* MessageBoxOwner(QWidget* fallback);

// Gives the activation back to `window` once a box over it has closed.
void ActivateAgain(QWidget* window);

}  // namespace mirn
