// A command button of the windows: its design name, its caption and its place
// in twips. No button here presses itself on Enter; a window that has a
// default button says so itself.
#pragma once

#include <QPushButton>
#include <QRect>

#include "widgets/twips.h"

namespace mirn {

inline QPushButton* AddCommandButton(QWidget* parent, const char* name, const char* caption,
                                     const QRect& twips) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  button->setAutoDefault(false);
  return button;
}

}  // namespace mirn
