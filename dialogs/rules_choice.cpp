#include "dialogs/rules_choice.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

#include "core/choose/file_types.h"
#include "core/convert/source_check.h"
#include "widgets/twips.h"

namespace mirn {
namespace {

// The entries in the order of RulesChoice.
constexpr RulesChoice kChoices[] = {RulesChoice::kAuto, RulesChoice::kMirn, RulesChoice::kSheet};

// Follows the chooser's caption: the source chooser shows the choice the
// conversion starts with.
class RulesCaptionWatcher : public QObject {
 public:
  RulesCaptionWatcher(QDialog& chooser, QLabel& label, QComboBox& list, SharedData& data)
      : QObject(&chooser), chooser_(chooser), label_(label), list_(list), data_(data) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &chooser_ && event->type() == QEvent::WindowTitleChange) update();
    return false;
  }

  void update() {
    const bool source = chooser_.windowTitle() == QString::fromUtf8(kSourceChooserTitle);
    label_.setVisible(source);
    list_.setVisible(source);
    if (!source) return;
    for (int i = 0; i < 3; ++i) {
      if (kChoices[i] == data_.SrcReading.rules) list_.setCurrentIndex(i);
    }
  }

 private:
  QDialog& chooser_;
  QLabel& label_;
  QComboBox& list_;
  SharedData& data_;
};

}  // namespace

QComboBox* AddRulesChoice(QDialog& chooser, SharedData& data) {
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
  auto* watcher = new RulesCaptionWatcher(chooser, *label, *list, data);
  chooser.installEventFilter(watcher);
  watcher->update();
  QObject::connect(list, &QComboBox::activated, list,
                   [&data](int index) { data.SrcReading.rules = kChoices[index]; });
  return list;
}

}  // namespace mirn
