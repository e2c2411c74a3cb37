/*
 * Draws a bevelled panel with an optional caption, whose label and layout are created on first
 * need. The whole caption stays in caption_, and the label gets a copy that may be cut, so each
 * resize elides from the full text again.
 */
#include "widgets/panel3d.h"

#include <QHBoxLayout>

#include "widgets/fitted_text.h"
#include "widgets/twips.h"

namespace mirn {

Panel3D::Panel3D(QWidget* parent, const char* object_name, const QRect& twips,
                 const QColor& background)
    : QFrame(parent) {
  setObjectName(object_name);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  // Without this the panel would not paint the Window colour set below.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, background);
  setPalette(colours);
}

QLabel* Panel3D::captionLabel() {
  if (caption_label_ == nullptr) {
    caption_label_ = new QLabel(this);
    caption_label_->setObjectName(objectName() + "Caption");
    caption_label_->setAlignment(Qt::AlignCenter);
    caption_label_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(caption_label_);
  }
  return caption_label_;
}

void Panel3D::setCaption(const QString& caption) {
  caption_ = caption;
  // The label must exist first, because showCaption does nothing without one.
  captionLabel();
  showCaption();
}

QString Panel3D::caption() const { return caption_; }

void Panel3D::setCaptionFont(const QFont& font) {
  captionLabel()->setFont(font);
  // Another font changes the text's width, so the cut is worked out again.
  showCaption();
}

void Panel3D::setCaptionElidedAtStart(bool elided) {
  elided_at_start_ = elided;
  showCaption();
}

void Panel3D::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  showCaption();
}

void Panel3D::showCaption() {
  if (caption_label_ == nullptr) return;
  if (!elided_at_start_) {
    caption_label_->setText(caption_);
    return;
  }
  // The room the layout leaves the caption inside the frame.
  const int room = contentsRect().width() - 4;
  caption_label_->setToolTip(caption_);
  // The 4 is the layout's left and right margins of 2 each: a panel 100 wide with its frame of 1
  // leaves 98, so the caption gets 94.
  caption_label_->setText(ElideStart(caption_, caption_label_->fontMetrics(), room));
}

}  // namespace mirn
