// Placing windows: a dialog centred over a reference window, kept inside the
// screen on the right and at the bottom, and a window centred on the screen.
// Everything is in twips, in screen coordinates.
#pragma once

#include "core/platform/desktop.h"

namespace mirn {

// A window's outer rectangle.
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// `dialog` moved (not resized) so that it stands centred over `reference`,
// then pulled back where it would pass the screen's right or bottom edge.
// There is no correction at the left or top edge: a reference window partly
// off the screen can place the dialog partly off the screen.
WindowRect CenterForm(const WindowRect& reference, const WindowRect& dialog, ScreenSize screen);

// `window` moved to the middle of the screen, keeping its size.
WindowRect CenterOnScreen(const WindowRect& window, ScreenSize screen);

}  // namespace mirn
