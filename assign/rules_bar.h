// Under the field assignment window's heading choice: the encoding the
// source was read in, and the rules its fields are split by, changeable
// there (the source is read again under the other rules).
#pragma once

#include <QComboBox>
#include <QLabel>
#include <string>

#include "core/read/source_reading.h"
#include "widgets/panel3d.h"

namespace mirn {

class RulesBar : public Panel3D {
  Q_OBJECT

 public:
  // `twips` is the bar's place in its container.
  RulesBar(QWidget* parent, const QRect& twips);

  // Shows the reading without telling it as a change: `encoding` as
  // ReadingEncodingName names it. `tab_found`: the spreadsheet rules split a
  // comma-mode source at TABs, because its first line is TAB-separated; the
  // bar says so.
  void showReading(const std::string& encoding, SourceRules rules, bool tab_found);

  QComboBox* rulesList() const { return rules_; }

 signals:
  // The user chose other rules.
  void rulesChosen(SourceRules rules);

 private:
  QLabel* encoding_ = nullptr;  // LblEncoding: "文字コード: UTF-8"
  QComboBox* rules_ = nullptr;  // CmbRules: Mirn's rules, the spreadsheet rules
};

}  // namespace mirn
