// The named formats dialog: a name list with an edit field above it, used to
// register the current assignment under a new or an existing name ("書式の
// 登録") or to load a stored one ("書式の読み込み"); stored formats can be
// deleted in both. The caption set by the caller is the mode.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "widgets/list_widget_text_list.h"
#include "widgets/no_cancel_dialog.h"
#include "widgets/panel3d.h"
#include "core/desktop.h"
#include "core/shared_data.h"
#include "core/text_list.h"

namespace mirn {

inline constexpr const char* kRegisterCaption = "書式の登録";
inline constexpr const char* kLoadCaption = "書式の読み込み";
inline constexpr const char* kRegisterPrompt = "登録書式名を入力または選択してください";
inline constexpr const char* kLoadPrompt = "書式名を選択してください";

class FrmPattern : public NoCancelDialog {
  Q_OBJECT

 public:
  // `items` and `fields` are the field assignment window's lists;
  // `read_button` is its "読込(&R)", enabled when a format is registered.
  FrmPattern(SharedData& data, Desktop& desktop, TextList& items, const TextList& fields,
             QPushButton* read_button, QWidget* parent = nullptr);

  // The name list of the simple combo box, for LoadPatterns to fill.
  TextList& names() { return names_; }
  void setPrompt(const QString& prompt);  // the caption of Panel3D2

 private:
  void entryClicked(QListWidgetItem* item);
  void nameEdited();
  void cmdDeleteButtonClick();
  void cmdOkButtonClick();
  void cmdHelpButtonClick();

  SharedData& data_;
  Desktop& desktop_;
  TextList& items_;
  const TextList& fields_;
  QPointer<QPushButton> read_button_;
  Panel3D* prompt_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  ListWidgetTextList names_{nullptr};
};

}  // namespace mirn
