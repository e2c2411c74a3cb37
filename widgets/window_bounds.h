// A top-level window's outer rectangle in twips, as the placing rules of the
// core work with it, and a move of its top-left corner.
#pragma once

#include <QWidget>

#include "widgets/twips.h"
#include "core/windows/center_form.h"
#include "core/platform/desktop.h"

namespace mirn {

inline WindowRect Bounds(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  return {Twips(frame.left()), Twips(frame.top()), Twips(frame.width()), Twips(frame.height())};
}

// QWidget::move places a window's frame, so this is the outer corner.
inline void MoveTo(QWidget& window, int left_twips, int top_twips) {
  window.move(Px(left_twips), Px(top_twips));
}

// Centres `window` on the screen, keeping its size.
inline void CenterWindowOnScreen(QWidget& window, const Desktop& desktop) {
  const WindowRect centred = CenterOnScreen(Bounds(window), desktop.Screen());
  MoveTo(window, centred.left, centred.top);
}

}  // namespace mirn
