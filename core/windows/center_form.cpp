/*
 * Computes positions only: both functions return a moved copy with the size unchanged, and calling
 * them moves no window.
 */
#include "core/windows/center_form.h"

namespace mirn {

WindowRect CenterForm(const WindowRect& reference, const WindowRect& dialog, ScreenSize screen) {
  WindowRect placed = dialog;
  placed.left = reference.left + (reference.width - dialog.width) / 2;
  // With a screen 15000 wide, a reference at 12000 of width 2000 and a dialog of 6000, left goes
  // from 10000 to 9000.
  if (placed.left + dialog.width > screen.width_twips) placed.left = screen.width_twips - dialog.width;
  placed.top = reference.top + (reference.height - dialog.height) / 2;
  if (placed.top + dialog.height > screen.height_twips) placed.top = screen.height_twips - dialog.height;
  return placed;
}

WindowRect CenterOnScreen(const WindowRect& window, ScreenSize screen) {
  WindowRect placed = window;
  placed.left = (screen.width_twips - window.width) / 2;
  placed.top = (screen.height_twips - window.height) / 2;
  return placed;
}

}  // namespace mirn
