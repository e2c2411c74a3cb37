/*
 * Builds a strip with a check box and two notes, and keeps them in step with the source.
 * showChoice brings the caller's state in, setting the box and choosing the upper note, and a
 * user's click goes out as headingChosen. showFieldCount fills the lower note on its own.
 */
#include "assign/heading_bar.h"

#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "core/assign/item_lists.h"
#include "dialogs/heading_check_box.h"

namespace mirn {

HeadingBar::HeadingBar(QWidget* parent, const QRect& twips) : Panel3D(parent, "PnlHeading", twips) {
  check_ = new QCheckBox(QString::fromUtf8(kHeadingCheckBoxCaption), this);
  check_->setObjectName("ChkHeading");
  check_->move(Px(120), Px(30));
  check_->adjustSize();  // the whole caption, whatever the font
  check_->setToolTip(QString::fromUtf8(
      "1 行目を項目名として読み、変換しません。項目名は割り付けの最初の名前になります。"));
  // Out of the design's focus order: a click or Alt+E changes it.
  check_->setFocusPolicy(Qt::NoFocus);
  // Measured after adjustSize, so the note starts clear of the caption at its real width.
  const int note_left = check_->x() + check_->width() + Px(120);
  note_ = new QLabel(this);
  note_->setObjectName("LblHeadingNote");
  note_->setFont(MsGothic(9));
  note_->setGeometry(note_left, check_->y(), width() - note_left - Px(60), check_->height());
  fields_note_ = new QLabel(this);
  fields_note_->setObjectName("LblFieldCount");
  fields_note_->setFont(MsGothic(9));
  fields_note_->setStyleSheet("color: #c00000;");
  fields_note_->setGeometry(Px(120), check_->y() + check_->height(), width() - Px(180),
                            height() - check_->y() - check_->height() - Px(30));
  // clicked comes from a user's action and not from setChecked, so showChoice can set the box
  // without headingChosen going out.
  connect(check_, &QCheckBox::clicked, this, &HeadingBar::headingChosen);
}

void HeadingBar::showChoice(bool heading, bool looks_like_headings, bool looks_like_data,
                            bool fixed) {
  check_->setChecked(heading);
  check_->setEnabled(!fixed);
  // The order of these tests ranks the flags: fixed overrides the rest, looks_like_data counts
  // only while heading is true, and looks_like_headings only while it is false.
  if (fixed) {
    note_->setStyleSheet(QString());
    note_->setText(QString::fromUtf8(kOwnHeadingsNote));
  } else if (heading) {
    note_->setStyleSheet(looks_like_data ? "color: #c00000;" : QString());
    note_->setText(QString::fromUtf8(looks_like_data ? kLooksLikeDataNote : kHeadingTakenNote));
  } else {
    note_->setStyleSheet("color: #c00000;");
    note_->setText(looks_like_headings ? QString::fromUtf8(kLooksLikeHeadingsNote) : QString());
  }
}

void HeadingBar::showFieldCount(std::size_t field_count) {
  fields_note_->setText(QString::fromStdString(WideRecordNote(field_count)));
}

}  // namespace mirn
