/*
 * Fits text into labels, either by cutting its start or by widening the label and then shrinking
 * its font. The whole-text path begins from the design geometry and font on each call, so a short
 * text after a long one gets its original look back.
 */
#include "widgets/fitted_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace mirn {
namespace {

// Below this the digits are no longer legible. Sizes step by two pixels so
// that a half-width character keeps a whole number of pixels.
constexpr int kSmallestPixelSize = 8;

int TextWidth(const QLabel* label, const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text) + label->margin() * 2 +
         label->contentsMargins().left() + label->contentsMargins().right();
}

}  // namespace

QString ElideStart(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(text, Qt::ElideLeft, width);
}

void SetTextElidedAtStart(QLabel* label, const QString& text) {
  label->setToolTip(text);
  label->setText(ElideStart(text, label->fontMetrics(), label->contentsRect().width()));
}

void SetTextWhole(QLabel* label, const QString& text, const QRect& design_geometry,
                  const QFont& design_font, int max_width) {
  QFont font = design_font;
  int width = TextWidth(label, font, text);
  if (width > max_width) {
    // pixelSize() is -1 for a font set in points, so QFontInfo supplies the real size.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixelSize && TextWidth(label, font, text) > max_width) {
      pixels -= 2;
      font.setPixelSize(pixels);
    }
    width = TextWidth(label, font, text);
  }
  QRect geometry = design_geometry;
  // With a design width of 60 and a maximum of 90, a text needing 75 gives 75.
  if (width > geometry.width()) geometry.setWidth(std::min(width, max_width));
  label->setFont(font);
  label->setGeometry(geometry);
  label->setText(text);
}

}  // namespace mirn
