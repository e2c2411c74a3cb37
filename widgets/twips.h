// Window geometry is designed in twips; 15 twips are one pixel.
#pragma once

#include <QRect>
#include <QSize>

namespace mirn {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
constexpr int Twips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}
inline QSize TwipsSize(int width, int height) { return QSize(Px(width), Px(height)); }

}  // namespace mirn
