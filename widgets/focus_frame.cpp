#include "widgets/focus_frame.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace mirn {
namespace {

// A transparent child over the whole control that only paints the frame.
class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget* control) : QWidget(control), control_(control) {
    setObjectName(control->objectName() + "FocusFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_) {
      switch (event->type()) {
        case QEvent::FocusIn:
          setGeometry(control_->rect());
          show();
          raise();
          break;
        case QEvent::FocusOut: hide(); break;
        case QEvent::Resize: setGeometry(control_->rect()); break;
        default: break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(control_);
    option.rect = rect().adjusted(2, 2, -2, -2);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    // Some styles draw the focus rectangle faintly: a dotted line in the
    // text colour is seen on every background.
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }

 private:
  QWidget* control_;
};

}  // namespace

void ShowFocusFrame(QWidget* control) { new FocusFrame(control); }

}  // namespace mirn
