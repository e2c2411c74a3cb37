// The raised, bevelled panels the windows are built from: a frame with a
// background colour that can show a caption in a chosen font.
#pragma once

#include <QFrame>
#include <QLabel>

namespace mirn {

inline const QColor kPanelGrey(192, 192, 192);

class Panel3D : public QFrame {
  Q_OBJECT

 public:
  // `twips` is the panel's place and size in its container.
  Panel3D(QWidget* parent, const char* object_name, const QRect& twips,
          const QColor& background = kPanelGrey);

  void setCaption(const QString& caption);
  QString caption() const;
  void setCaptionFont(const QFont& font);
  // A caption too wide for the panel is cut at its start, keeping its end
  // (a file name) in view, and is shown whole as a tooltip.
  void setCaptionElidedAtStart(bool elided);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showCaption();

  QString caption_;
  bool elided_at_start_ = false;
  QLabel* caption_label_ = nullptr;
  QLabel* captionLabel();
};

}  // namespace mirn
