// The item name editor: one row per destination item (at most 21), each a
// caption and a name box, with an overwrite or insert typing mode shown and
// switched by the indicator in the top right corner. "OK" writes the names
// back into the destination items list; nothing else leaves the dialog.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <vector>

#include "widgets/no_cancel_dialog.h"
#include "widgets/panel3d.h"
#include "core/platform/desktop.h"
#include "core/assign/item_names.h"
#include "core/convert/shared_data.h"
#include "core/items/text_list.h"

namespace mirn {

class ItemNameEdit;
class CaretStyle;

class FrmItem : public NoCancelDialog {
  Q_OBJECT

 public:
  // `items` and `fields` are the field assignment window's lists.
  FrmItem(SharedData& data, Desktop& desktop, TextList& items, const TextList& fields,
          QWidget* parent = nullptr);
  ~FrmItem() override;

  bool overwriteMode() const { return overwrite_mode_; }
  std::size_t currentRow() const { return current_row_; }
  // The caret width the mode gives: an average character in overwrite
  // mode, a thin bar in insert mode.
  int caretWidth() const;
  // The items whose column OK changed (OK gives row i column i).
  const std::vector<ColumnChange>& columnChanges() const { return column_changes_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrangeRows();
  void setModeCaret();
  void switchMode();
  void enterPressed(std::size_t row);
  void rowLostFocus(std::size_t row);

  void cmdOkButtonClick();
  void cmdDefSetButtonClick();  // "標準": the standard names in every row
  void cmdHelpButtonClick();

  SharedData& data_;
  Desktop& desktop_;
  TextList& items_;
  const TextList& fields_;
  std::size_t item_count_;

  bool overwrite_mode_ = true;
  std::size_t current_row_ = 1;

  CaretStyle* caret_style_;
  // The controls, under the names the window's design gives them; element 0
  // of each row array is the hidden template the rows are copied from.
  QLabel* label3_ = nullptr;  // Label3: the typing mode indicator
  // Label1: each row's caption "項目名nn".
  std::array<QLabel*, kItemNameRows + 1> label1_{};
  // Panel3D2: the white frame of each row's name box.
  std::array<Panel3D*, kItemNameRows + 1> panel3d2_{};
  // txtItemName: each row's name box.
  std::array<ItemNameEdit*, kItemNameRows + 1> txt_item_name_{};
  std::array<std::string, kItemNameRows + 1> original_names_{};  // as the rows were filled
  std::vector<ColumnChange> column_changes_;

  friend class ItemNameEdit;
};

// A name box that knows its row and the dialog's typing mode.
class ItemNameEdit : public QLineEdit {
  Q_OBJECT

 public:
  ItemNameEdit(FrmItem* dialog, std::size_t row, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Text an input method commits overwrites in overwrite mode, as typed keys do.
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // In overwrite mode, selects the `count` characters after the insertion
  // point (or the start of a part selection), which what comes next replaces;
  // a whole name selected is replaced whole and stays selected.
  void selectOverwritten(int count);

  FrmItem* dialog_;
  std::size_t row_;
};

}  // namespace mirn
