/*
 * Shows how the source was read and passes on the user's wish to read it differently. showKind
 * decides which controls are visible and shares one stretch of the bar between the rules list and
 * the sheet list; showReading and showJoin fill in the details of a text. User choices leave as
 * rulesChosen, sheetChosen and joinChosen, and the show methods emit none of these.
 */
#include "assign/rules_bar.h"

#include <QSignalBlocker>
#include <algorithm>

#include "core/convert/source_check.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace mirn {

RulesBar::RulesBar(QWidget* parent, const QRect& twips) : Panel3D(parent, "PnlRules", twips) {
  encoding_ = new QLabel(this);
  encoding_->setObjectName("LblEncoding");
  encoding_->setGeometry(TwipsRect(120, 60, 3300, 300));
  auto* label = new QLabel(QString::fromUtf8("区切りの規則(&U):"), this);
  rules_label_ = label;
  label->setObjectName("LblRules");
  label->setGeometry(TwipsRect(3480, 60, 1700, 300));
  rules_ = new QComboBox(this);
  rules_->setObjectName("CmbRules");
  rules_->setGeometry(TwipsRect(5200, 15, 3000, 360));
  // The order of these two items is fixed by use: the handler below and showReading both take
  // index 1 as kSheet and 0 as kMirn.
  rules_->addItem(QString::fromUtf8(kMirnRulesName));
  rules_->addItem(QString::fromUtf8(kSheetRulesName));
  rules_->setToolTip(QString::fromUtf8(
      "表計算の規則: 引用符で囲んだ値は区切りや改行を含められ、\"\" は引用符 1 つです。\n"
      "変えると変換元ファイルを読み直します（元に戻すで戻せます）。"));
  // Out of the design's focus order: a click or Alt+U reaches it.
  rules_->setFocusPolicy(Qt::ClickFocus);
  label->setBuddy(rules_);
  // activated is sent for a user's choice only, so setCurrentIndex in showReading does not ask for
  // another reading. It also comes when the same item is picked again.
  connect(rules_, &QComboBox::activated, this, [this](int index) {
    emit rulesChosen(index == 1 ? SourceRules::kSheet : SourceRules::kMirn);
  });

  // A workbook or contact cards: where the encoding and the rules stand for
  // a text, the kind (and sheet) and the sheets, each whole.
  kind_ = new QLabel(this);
  kind_->setObjectName("LblSourceKind");
  kind_->setGeometry(TwipsRect(120, 60, 5000, 300));
  kind_->setTextFormat(Qt::PlainText);
  kind_->hide();
  sheets_ = new QComboBox(this);
  sheets_->setObjectName("CmbSheet");
  sheets_->setGeometry(TwipsRect(5200, 15, 3000, 360));
  sheets_->setToolTip(QString::fromUtf8("別のシートを選ぶと読み直します（元に戻すで戻せます）。"));
  sheets_->setFocusPolicy(Qt::ClickFocus);
  sheets_->hide();
  join_ = new QCheckBox(QString::fromUtf8("改行をつなぐ(&J)"), this);
  join_->setObjectName("ChkJoin");
  join_->setGeometry(TwipsRect(7680, 30, 1500, 330));
  join_->setToolTip(QString::fromUtf8(
      "引用符 (\") で囲まれた値の中の改行を空白に置き換えて、1 件のレコードにします。\n"
      "変えると変換元ファイルを読み直し、このファイルの答えとして覚えます（元に戻すで戻せます）。"));
  join_->setFocusPolicy(Qt::ClickFocus);
  join_->hide();
  connect(join_, &QCheckBox::clicked, this, [this](bool checked) { emit joinChosen(checked); });
  connect(sheets_, &QComboBox::activated, this,
          [this](int index) { emit sheetChosen(static_cast<std::size_t>(index)); });
}

// The tick starts at 7680 twips. The list starts at 5200, so at 2400 wide it ends at 7600 and
// clears the tick, while at 3000 it would reach 8200 and overlap it.
void RulesBar::showJoin(bool has_breaks, bool joined) {
  // The rules' names whole, unless the tick needs the room.
  rules_->setGeometry(TwipsRect(5200, 15, has_breaks ? 2400 : 3000, 360));
  join_->setVisible(has_breaks);
  join_->setChecked(joined);
}

// Lays the bar out for a text, a workbook or cards. The join tick is not touched here; its
// visibility changes only through showJoin.
void RulesBar::showKind(SourceKind kind, const std::string& sheet,
                        const std::vector<std::string>& sheets, const std::string& encoding) {
  const bool text = kind == SourceKind::kText;
  const bool workbook = IsWorkbook(kind);
  encoding_->setVisible(text);
  rules_label_->setVisible(text || workbook);
  rules_->setVisible(text);
  kind_->setVisible(!text);
  sheets_->setVisible(workbook && !sheets.empty());
  std::string shown = SourceKindText(kind, sheet);
  if (kind == SourceKind::kVcard) shown += "、文字コード: " + encoding;
  kind_->setText(QString::fromStdString(shown));
  kind_->setToolTip(kind_->text());
  rules_label_->setText(QString::fromUtf8(workbook ? "シート(&U):" : "区切りの規則(&U):"));
  // The label serves both lists, so its buddy must follow the kind for Alt+U to reach the one in
  // use.
  rules_label_->setBuddy(workbook ? static_cast<QWidget*>(sheets_) : rules_);
  // For a workbook the kind ends at 4240 twips, and the label runs from 4300 to 5180, just short
  // of the list at 5200.
  rules_label_->setGeometry(TwipsRect(workbook ? 4300 : 3480, 60, workbook ? 880 : 1700, 300));
  kind_->setGeometry(TwipsRect(120, 60, workbook ? 4120 : 8000, 300));
  // The kind whole: a smaller font where it is long.
  QFont font = this->font();
  // Starts from the bar's own font each time, so a short text after a long one regains full size.
  // Half-point steps end at about 6 points even if the text is still too wide; the tooltip then
  // holds it whole.
  while (QFontMetrics(font).horizontalAdvance(kind_->text()) > kind_->width() &&
         font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  kind_->setFont(font);
  // Clearing and refilling moves the current index, and the blocker keeps the list's signals for
  // that quiet until the method returns.
  const QSignalBlocker quiet(sheets_);
  sheets_->clear();
  for (const std::string& name : sheets) sheets_->addItem(QString::fromStdString(name));
  const auto at = std::find(sheets.begin(), sheets.end(), sheet);
  // A sheet name not in the list selects the first entry; with an empty list the index stays at
  // -1.
  sheets_->setCurrentIndex(at == sheets.end() ? 0 : static_cast<int>(at - sheets.begin()));
}

void RulesBar::showReading(const std::string& encoding, SourceRules rules, bool tab_found) {
  encoding_->setText(QString::fromUtf8("文字コード: " + encoding +
                                       (tab_found ? "、TAB 区切り" : "")));
  // Set on both branches, so the TAB explanation does not linger from an earlier source.
  encoding_->setToolTip(tab_found ? QString::fromUtf8("1 行目が TAB で区切られているので、TAB で区切りました。")
                                  : QString());
  rules_->setCurrentIndex(rules == SourceRules::kSheet ? 1 : 0);
}

}  // namespace mirn
