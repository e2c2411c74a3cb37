// Texts longer than the control that shows them: a path keeps its end (the
// file name) with the whole path as a tooltip, and a counter keeps every
// digit by taking more room or a smaller font.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace mirn {

// `text` as wide as `width` pixels allows in `metrics`, cut at its start
// with "…" when it is wider.
QString ElideStart(const QString& text, const QFontMetrics& metrics, int width);

// Shows `text` in `label` cut at its start when it does not fit, with the
// whole text as the label's tooltip.
void SetTextElidedAtStart(QLabel* label, const QString& text);

// Shows `text` in `label` whole: on its design geometry and `design_font`
// while it fits, else widened to the right up to `max_width` pixels, else in
// a smaller size of the font.
void SetTextWhole(QLabel* label, const QString& text, const QRect& design_geometry,
                  const QFont& design_font, int max_width);

}  // namespace mirn
