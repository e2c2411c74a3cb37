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

 private:
  QLabel* caption_label_ = nullptr;
  QLabel* captionLabel();
};

}  // namespace mirn
