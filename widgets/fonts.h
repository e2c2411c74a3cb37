// Fonts the windows name. Each is asked for by its name; where it is not
// installed, the program's Japanese fixed-pitch font stands in, one in which a
// double-byte character is exactly two columns wide, so that the item texts
// line up.
#pragma once

#include <QFont>

namespace mirn {

// The stand-in: IPAGothic draws CP932's double-byte characters at exactly two
// columns (fonts-ipafont-gothic).
inline constexpr const char* kFixedPitchFamily = "IPAGothic";

// "ＭＳ ゴシック" 10.5 pt and the like. The size becomes an even pixel size at
// 96 dots per inch, where the fixed-pitch glyphs are sharpest.
QFont NamedFont(const char* family_utf8, double points);

// "ＭＳ ゴシック", the font of the lists and most buttons.
QFont MsGothic(double points);

}  // namespace mirn
