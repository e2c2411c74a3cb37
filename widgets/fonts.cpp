/*
 * Builds fonts at even pixel sizes, falling back to the fixed-pitch family.
 */
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <cmath>

namespace mirn {

QFont NamedFont(const char* family_utf8, double points) {
  const QString family = QString::fromUtf8(family_utf8);
  QFont font(QFontDatabase::hasFamily(family) ? family : QString::fromUtf8(kFixedPitchFamily));
  font.setStyleHint(QFont::Monospace);
  // 10.5 points give 14 pixels; 10 points give 13.33, rounded to 13 and then raised to 14.
  int pixels = static_cast<int>(std::lround(points * 96.0 / 72.0));
  if (pixels % 2 != 0) ++pixels;
  font.setPixelSize(pixels);
  return font;
}

QFont MsGothic(double points) { return NamedFont("ＭＳ ゴシック", points); }

}  // namespace mirn
