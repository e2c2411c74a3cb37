// Under the field assignment window's lists: the destination line of the
// record shown, exactly as it will be written, with the values that come out
// empty because the record is short of their column marked in red and named
// in a note beside the title.
#pragma once

#include <QLabel>
#include <QTextEdit>

#include "widgets/panel3d.h"
#include "core/convert/dest_kind.h"
#include "core/convert/preview_line.h"

namespace mirn {

class PreviewPanel : public Panel3D {
  Q_OBJECT

 public:
  // `twips` is the panel's place in its container.
  PreviewPanel(QWidget* parent, const QRect& twips);

  void showLine(const PreviewLine& preview);
  // The title names the destination kind beyond the design's layout:
  // "書き込まれるカード (vCard 3.0):", "書き込まれる行 (CSV UTF-8):".
  void showKind(DestKind kind);

  // The marked background of a missing value.
  static QColor missingColor() { return QColor(255, 200, 200); }

 protected:
  // A wider panel gives the line and the note the room.
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* title_ = nullptr;    // LblPreviewTitle
  QTextEdit* line_ = nullptr;  // TxtPreview
  QLabel* note_ = nullptr;     // LblPreviewNote
  int margin_right_ = 0;       // pixels right of the line, kept when the panel grows
};

}  // namespace mirn
