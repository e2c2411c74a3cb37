// The making of one destination item: which source columns it takes, in
// order, what joins them, and the clean-up steps, with the value the record
// shown gets from them. Opened from the field assignment window for one
// item; OK hands the making back, キャンセル leaves the item as it was.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <string>

#include "core/assign/item_making.h"
#include "core/fields/split_line.h"
#include "core/items/text_list.h"

namespace mirn {

inline constexpr const char* kMakingCaption = "項目の作り方";

class FrmMaking : public QDialog {
  Q_OBJECT

 public:
  // `name` is the item's name (CP932), `fields` the source fields list of
  // the record shown, `record` that record and `splitting` how it splits.
  FrmMaking(const ItemMaking& making, const std::string& name, const TextList& fields,
            std::string record, Splitting splitting, QWidget* parent = nullptr);

  // The making as the controls hold it; nothing while the columns are not
  // a list of columns or the separator text is not CP932.
  std::optional<ItemMaking> making() const;

 private:
  void fieldChosen(QListWidgetItem* item);

 protected:
  // Return in the column list adds the column; it does not press OK.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update();

  const std::string record_;
  const Splitting splitting_;
  QLineEdit* columns_ = nullptr;     // TxtColumns: "2+1"
  QListWidget* fields_ = nullptr;    // LstFields: the fields of the record shown
  QComboBox* join_ = nullptr;        // CmbSeparator: none, space, full-width space, a text
  QLineEdit* join_text_ = nullptr;   // TxtSeparator: the text of the user's
  std::array<QCheckBox*, kStepCount> steps_{};  // ChkTrim ... ChkPhone, in the steps' order
  QLabel* result_ = nullptr;         // LblResult: the finished value of the record shown
  QLabel* error_ = nullptr;          // LblError: why OK cannot take the columns
  QPushButton* ok_ = nullptr;
};

}  // namespace mirn
