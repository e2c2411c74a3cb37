// Under the field assignment window's preview: whether record 1 of the
// source is taken as its headings, changeable there whatever path opened
// the source, with a note when record 1 looks like headings and is not
// taken as them, and a note when the record shown has more fields than the
// window can assign.
#pragma once

#include <QCheckBox>
#include <QLabel>

#include "widgets/panel3d.h"

namespace mirn {

inline constexpr const char* kLooksLikeHeadingsNote =
    "1 行目は見出しのようです。見出しなら「先頭行は見出し」を選んでください。";
inline constexpr const char* kHeadingTakenNote = "1 行目は見出しとして読み、書き込みません。";
inline constexpr const char* kLooksLikeDataNote =
    "見出しにした 1 行目はデータのようです (数字・郵便番号・電話番号)。"
    "データなら「先頭行は見出し」を外してください。";
inline constexpr const char* kOwnHeadingsNote = "連絡先の項目名を見出しにしています。";

class HeadingBar : public Panel3D {
  Q_OBJECT

 public:
  // `twips` is the bar's place in its container.
  HeadingBar(QWidget* parent, const QRect& twips);

  // Shows the choice without telling it as a change.
  // `looks_like_data`: the heading line taken looks like a record.
  // `fixed`: the headings are the program's own (contact cards) and stay.
  void showChoice(bool heading, bool looks_like_headings, bool looks_like_data = false,
                  bool fixed = false);
  // The note on the record shown: `field_count` fields.
  void showFieldCount(std::size_t field_count);

  QCheckBox* checkBox() const { return check_; }

 signals:
  // The user changed the choice.
  void headingChosen(bool heading);

 private:
  QCheckBox* check_ = nullptr;     // ChkHeading: "先頭行は見出し(&E)"
  QLabel* note_ = nullptr;         // LblHeadingNote
  QLabel* fields_note_ = nullptr;  // LblFieldCount
};

}  // namespace mirn
