// The named formats dialog: a name list with an edit field above it, used to
// register the current assignment under a new or an existing name ("書式の
// 登録") or to load a stored one ("書式の読み込み"); stored formats can be
// deleted in both. The caller gives the mode, which sets the caption and the
// prompt.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <vector>

#include "widgets/list_widget_text_list.h"
#include "widgets/no_cancel_dialog.h"
#include "widgets/panel3d.h"
#include "core/platform/desktop.h"
#include "core/formats/format_dialog.h"
#include "core/convert/shared_data.h"
#include "core/items/text_list.h"

namespace mirn {

class FrmPattern : public NoCancelDialog {
  Q_OBJECT

 public:
  // `names` are the stored formats' names, in stored order, as LoadPatterns
  // read them just before; `items` and `fields` are the field assignment
  // window's lists, the assignment that register mode stores and load mode
  // replaces.
  FrmPattern(SharedData& data, Desktop& desktop, FormatMode mode,
             const std::vector<std::string>& names, TextList& items, const TextList& fields,
             QWidget* parent = nullptr);

 signals:
  // A format was registered and stored: "読込(&R)" has something to load.
  void formatRegistered();

 protected:
  // The first arrow key in the list chooses the entry it stands on.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void entryClicked(QListWidgetItem* item);
  void selectionMoved();
  void nameEdited();
  void cmdDeleteButtonClick();
  void cmdOkButtonClick();
  void cmdHelpButtonClick();

  SharedData& data_;
  Desktop& desktop_;
  const FormatMode mode_;
  TextList& items_;
  const TextList& fields_;
  Panel3D* prompt_ = nullptr;  // Panel3D2: its caption is the prompt of the mode
  // CmboPattern, the simple combo box: its edit field and its list.
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  ListWidgetTextList names_{nullptr};  // the list, as the store's commands see it
};

}  // namespace mirn
