#include "assign/rules_bar.h"

#include "core/convert/source_check.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace mirn {

RulesBar::RulesBar(QWidget* parent, const QRect& twips) : Panel3D(parent, "PnlRules", twips) {
  encoding_ = new QLabel(this);
  encoding_->setObjectName("LblEncoding");
  encoding_->setGeometry(TwipsRect(120, 60, 3300, 300));
  auto* label = new QLabel(QString::fromUtf8("区切りの規則(&U):"), this);
  label->setObjectName("LblRules");
  label->setGeometry(TwipsRect(3480, 60, 1700, 300));
  rules_ = new QComboBox(this);
  rules_->setObjectName("CmbRules");
  rules_->setGeometry(TwipsRect(5200, 15, 3000, 360));
  rules_->addItem(QString::fromUtf8(kMirnRulesName));
  rules_->addItem(QString::fromUtf8(kSheetRulesName));
  rules_->setToolTip(QString::fromUtf8(
      "表計算の規則: 引用符で囲んだ値は区切りや改行を含められ、\"\" は引用符 1 つです。\n"
      "変えると変換元ファイルを読み直します（元に戻すで戻せます）。"));
  // Out of the design's focus order: a click or Alt+U reaches it.
  rules_->setFocusPolicy(Qt::ClickFocus);
  label->setBuddy(rules_);
  connect(rules_, &QComboBox::activated, this, [this](int index) {
    emit rulesChosen(index == 1 ? SourceRules::kSheet : SourceRules::kMirn);
  });
}

void RulesBar::showReading(const std::string& encoding, SourceRules rules, bool tab_found) {
  encoding_->setText(QString::fromUtf8("文字コード: " + encoding +
                                       (tab_found ? "、TAB 区切り" : "")));
  encoding_->setToolTip(tab_found ? QString::fromUtf8("1 行目が TAB で区切られているので、TAB で区切りました。")
                                  : QString());
  rules_->setCurrentIndex(rules == SourceRules::kSheet ? 1 : 0);
}

}  // namespace mirn
