/*
 * Reports a long check and write in one dialog that appears late and can stop the work. Both
 * callbacks end in show(), which differs for them only in the label: it creates the dialog once
 * the delay has passed, updates it and lets pending events run. The clock starts in the
 * constructor, so the object should be made just before the work begins.
 */
#include "dialogs/write_progress_dialog.h"

#include <QApplication>

#include "core/text/number_forms.h"

namespace mirn {

WriteProgressDialog::WriteProgressDialog(QWidget* parent, std::chrono::milliseconds delay)
    : parent_(parent), delay_(delay) {
  running_.start();
}

WriteProgressDialog::~WriteProgressDialog() {
  if (arrow_pushed_) QApplication::restoreOverrideCursor();
}

// The callback holds a bare pointer to this object and must not be called after it is gone.
WriteProgress WriteProgressDialog::callback() {
  return [this](std::size_t done, std::size_t total) { return report(done, total); };
}

WriteProgress WriteProgressDialog::checkCallback() {
  return [this](std::size_t done, std::size_t total) {
    return show(checkLabelText(done, total), done, total);
  };
}

namespace {

// The digits grouped by threes ("#,#"), and 0 as "0".
QString Grouped(std::size_t n) {
  return n == 0 ? QString("0") : QString::fromStdString(FormatGrouped(static_cast<double>(n)));
}

}  // namespace

QString WriteProgressDialog::labelText(std::size_t done, std::size_t total) {
  return QString::fromUtf8("レコードを書き込んでいます: %1 / %2").arg(Grouped(done), Grouped(total));
}

QString WriteProgressDialog::checkLabelText(std::size_t done, std::size_t total) {
  return QString::fromUtf8("レコードを調べています: %1 / %2").arg(Grouped(done), Grouped(total));
}

bool WriteProgressDialog::report(std::size_t done, std::size_t total) {
  return show(labelText(done, total), done, total);
}

bool WriteProgressDialog::show(const QString& label, std::size_t done, std::size_t total) {
  if (!dialog_) {
    // No dialog for work already finished; with a total of 0 this is true at once, so none is ever
    // created for it.
    if (running_.elapsed() < delay_.count() || done >= total) return true;
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName("DlgProgress");
    dialog_->setWindowTitle(QString::fromUtf8("Mirn"));
    dialog_->setCancelButtonText(QString::fromUtf8("キャンセル"));
    dialog_->setWindowModality(Qt::WindowModal);
    // With these on, a full bar at the end of the check would reset and hide the dialog that the
    // write goes on using.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setRange(0, 1000);
    // The hourglass stays over the windows; the dialog's button takes a click.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Remembers the one cursor pushed here, so that the destructor pops it exactly once.
    arrow_pushed_ = true;
    dialog_->show();
  }
  dialog_->setLabelText(label);
  // In thousandths: 12,345 of 100,000 gives 123. A total of 0 counts as full and avoids a division
  // by zero.
  dialog_->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
  // While the dialog is up (and modal) its キャンセル may be pressed.
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}

}  // namespace mirn
