// Under the field assignment window's heading choice: what the source is.
// A text file: the encoding it was read in, and the rules its fields are
// split by, changeable there (the source is read again under the other
// rules). A workbook: its kind and sheet, another sheet chosen there (read
// again). Contact cards: their kind and encoding; no rules act on cells.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <string>

#include <string>
#include <vector>

#include "core/read/source_kind.h"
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
  // The source's own kind: `kind`, the sheet read and every sheet of a
  // workbook, `encoding` of contact cards (as ReadingEncodingName names it).
  // A text source shows its rules.
  void showKind(SourceKind kind, const std::string& sheet,
                const std::vector<std::string>& sheets, const std::string& encoding);

  // Whether quoted line breaks were joined, for a text that has them under
  // the program's own rules (also when a remembered answer decided it).
  void showJoin(bool has_breaks, bool joined);

  QComboBox* rulesList() const { return rules_; }

 signals:
  // The user chose other rules.
  void rulesChosen(SourceRules rules);
  // The user chose sheet `sheet` (from 0) of the workbook.
  void sheetChosen(std::size_t sheet);
  // The user ticked or cleared the joining of quoted line breaks.
  void joinChosen(bool join);

 private:
  QLabel* encoding_ = nullptr;  // LblEncoding: "文字コード: UTF-8"
  QLabel* rules_label_ = nullptr;  // LblRules: "区切りの規則(&U):"
  QComboBox* rules_ = nullptr;  // CmbRules: Mirn's rules, the spreadsheet rules
  QLabel* kind_ = nullptr;      // LblSourceKind: a workbook's kind and sheet, or cards'
  QComboBox* sheets_ = nullptr;  // CmbSheet: the sheets of a workbook
  QCheckBox* join_ = nullptr;    // ChkJoin: "改行をつなぐ(&J)"
};

}  // namespace mirn
