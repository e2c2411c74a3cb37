#include "dialogs/rules_choice.h"

#include <QComboBox>
#include <QLabel>

#include "core/choose/file_types.h"
#include "core/convert/source_check.h"
#include "dialogs/file_dlg.h"
#include "widgets/twips.h"

namespace mirn {
namespace {

// The entries in the order of RulesChoice.
constexpr RulesChoice kChoices[] = {RulesChoice::kAuto, RulesChoice::kMirn, RulesChoice::kSheet};

// Follows the chooser's mode: the source chooser shows the choice the
// conversion starts with.
void ShowForMode(ChooserMode mode, QLabel& label, QComboBox& list, const ConversionSource& data) {
  const bool source = mode == ChooserMode::kSource;
  label.setVisible(source);
  list.setVisible(source);
  if (!source) return;
  for (int i = 0; i < 3; ++i) {
    if (kChoices[i] == data.SrcReading.rules) list.setCurrentIndex(i);
  }
}

}  // namespace

QComboBox* AddRulesChoice(FileDlg& chooser, ConversionSource& data) {
  auto* label = new QLabel(QString::fromUtf8(kRulesChoiceCaption), &chooser);
  label->setObjectName("lblRules");
  label->setGeometry(TwipsRect(6540, 2820, 1620, 315));
  auto* list = new QComboBox(&chooser);
  list->setObjectName("combRules");
  list->setGeometry(TwipsRect(6540, 3120, 1620, 390));
  list->addItem(QString::fromUtf8(kAutomaticRulesName));
  list->addItem(QString::fromUtf8(kMirnRulesName));
  list->addItem(QString::fromUtf8(kSheetRulesName));
  list->setToolTip(QString::fromUtf8(
      "自動: UTF-8 や UTF-16 のファイルは表計算の規則、シフトJIS のファイルは Mirn の規則で読みます。\n"
      "表計算の規則: 引用符で囲んだ値は区切りや改行を含められ、\"\" は引用符 1 つです。"));
  // Out of the design's Tab order: a click or Alt+U reaches it.
  list->setFocusPolicy(Qt::ClickFocus);
  label->setBuddy(list);
  ShowForMode(chooser.mode(), *label, *list, data);
  QObject::connect(&chooser, &FileDlg::modeChanged, list, [label, list, &data](ChooserMode mode) {
    ShowForMode(mode, *label, *list, data);
  });
  QObject::connect(list, &QComboBox::activated, list,
                   [&data](int index) { data.SrcReading.rules = kChoices[index]; });
  return list;
}

}  // namespace mirn
