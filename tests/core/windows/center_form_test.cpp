/*
 * Checks the placing of a dialog over a reference window or on the screen. Half the difference in
 * size is added to the reference's position, then the result is pulled back from the right and
 * bottom edges only.
 */
#include "core/windows/center_form.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(CenterForm, CentresOverTheReferenceAndClampsRightAndBottom) {
  const ScreenSize screen{15360, 11520};  // 1024 x 768 pixels
  struct Case {
    const char* name;
    WindowRect reference;
    WindowRect dialog;
    int left;
    int top;
  };
  // In the first case left is 1500 + (9435 - 8265) / 2 = 2085. In the third, 12000 + (3000 - 8265)
  // / 2 = 9368 would put the right edge at 17633, past 15360, so left becomes 7095.
  const Case cases[] = {
      {"fits: centred", {1500, 1500, 9435, 5220}, {0, 0, 8265, 4530}, 2085, 1845},
      {"odd difference rounds toward zero", {0, 0, 101, 101}, {0, 0, 50, 50}, 25, 25},
      {"too wide on the right: ends at the edge", {12000, 0, 3000, 3000}, {0, 0, 8265, 4530},
       15360 - 8265, -765},
      {"too low: ends at the bottom", {0, 9000, 3000, 3000}, {0, 0, 1000, 4530}, 1000,
       11520 - 4530},
      {"exactly at the edge stays", {15360 - 2000, 0, 2000, 2000}, {0, 0, 2000, 2000},
       15360 - 2000, 0},
      {"no correction at the left or top", {-6000, -6000, 3000, 3000}, {0, 0, 1000, 1000},
       -5000, -5000},
      {"dialog larger than the reference", {3000, 3000, 1000, 1000}, {0, 0, 3000, 2000}, 2000,
       2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowRect placed = CenterForm(c.reference, c.dialog, screen);
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.top, c.top);
    EXPECT_EQ(placed.width, c.dialog.width) << "the size is kept";
    EXPECT_EQ(placed.height, c.dialog.height);
  }
}

TEST(CenterForm, OnScreen) {
  // The dialog's own 7 and 9 do not count: (15360 - 8265) / 2 is 3547, rounded down.
  EXPECT_EQ(CenterOnScreen({7, 9, 8265, 4530}, {15360, 11520}),
            (WindowRect{3547, 3495, 8265, 4530}));
}

}  // namespace
}  // namespace mirn
