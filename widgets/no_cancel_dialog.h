// A dialog with no cancel button: Escape closes nothing, as Enter presses
// nothing where no button is the default.
#pragma once

#include <QDialog>
#include <QKeyEvent>

namespace mirn {

class NoCancelDialog : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }
};

}  // namespace mirn
