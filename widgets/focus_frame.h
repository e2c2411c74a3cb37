// A focus frame drawn over a control whose own look does not show the focus:
// an empty list, the directory list, a scroll bar. Every place a Tab can land
// then shows that it has the focus.
#pragma once

#include <QWidget>

namespace mirn {

// Draws the style's focus rectangle around `control` while it has the focus.
void ShowFocusFrame(QWidget* control);

}  // namespace mirn
