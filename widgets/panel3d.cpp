#include "widgets/panel3d.h"

#include <QHBoxLayout>

#include "widgets/twips.h"

namespace mirn {

Panel3D::Panel3D(QWidget* parent, const char* object_name, const QRect& twips,
                 const QColor& background)
    : QFrame(parent) {
  setObjectName(object_name);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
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

void Panel3D::setCaption(const QString& caption) { captionLabel()->setText(caption); }

QString Panel3D::caption() const {
  return caption_label_ != nullptr ? caption_label_->text() : QString();
}

void Panel3D::setCaptionFont(const QFont& font) { captionLabel()->setFont(font); }

}  // namespace mirn
