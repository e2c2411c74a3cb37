// The progress of a long write: when writing has lasted longer than a delay
// (half a second), a dialog shows the records written of all, and its
// キャンセル stops the write, which then leaves the old file as it was. A
// short write shows nothing, as it always did. The check of the records
// before the write is shown in the same dialog, its time counted in the
// delay.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <chrono>
#include <memory>

#include "core/commands/write_dest_file.h"

namespace mirn {

inline constexpr std::chrono::milliseconds kProgressDelay{500};

class WriteProgressDialog {
 public:
  // The dialog, when it comes, is modal to `parent`'s window.
  explicit WriteProgressDialog(QWidget* parent, std::chrono::milliseconds delay = kProgressDelay);
  ~WriteProgressDialog();
  WriteProgressDialog(const WriteProgressDialog&) = delete;
  WriteProgressDialog& operator=(const WriteProgressDialog&) = delete;

  // The callback for the writer, bound to this object.
  WriteProgress callback();
  // The callback for the check before writing.
  WriteProgress checkCallback();

  // Records `done` of `total` written; false once キャンセル was pressed.
  bool report(std::size_t done, std::size_t total);

  // The label's text: "レコードを書き込んでいます: 12,345 / 100,000".
  static QString labelText(std::size_t done, std::size_t total);
  // While checking: "レコードを調べています: 12,345 / 100,000".
  static QString checkLabelText(std::size_t done, std::size_t total);

 private:
  bool show(const QString& label, std::size_t done, std::size_t total);

  QWidget* parent_;
  std::chrono::milliseconds delay_;
  QElapsedTimer running_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool arrow_pushed_ = false;
};

}  // namespace mirn
