// Window tests: runs one step on each modal window as it comes up, so that a
// test can drive a chain of modal dialogs (the source chooser, then the
// destination chooser, ...) from the outside while the program's code waits
// in their event loops. A window that stays up with no step left for it is
// closed after a while, so a failed step never hangs the test; Stuck() says so.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

namespace mirn::testing {

class ModalSteps : public QObject {
 public:
  using Step = std::function<void(QWidget* modal)>;

  explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &ModalSteps::Poll);
    timer_.start(5);
  }
  ~ModalSteps() override { qApp->removeEventFilter(this); }

  // Every step has run.
  bool Done() const { return next_ == steps_.size(); }
  // A modal window had to be closed because no step handled it.
  bool Stuck() const { return stuck_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous() && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      if (widget->isWindow() && widget->isModal()) shown_.push_back(widget);
    }
    return false;
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
      waiting_.invalidate();
      return;
    }
    while (!shown_.empty() && (shown_.front().isNull() || !shown_.front()->isVisible())) {
      shown_.pop_front();
    }
    if (!shown_.empty() && shown_.front() == modal && !Done()) {
      // Keys and focus need the window active, as it is for a user.
      if (!modal->isActiveWindow()) {
        modal->activateWindow();
        if (!waiting_.isValid()) waiting_.start();
        if (waiting_.elapsed() < 2000) return;
      }
      shown_.pop_front();
      waiting_.invalidate();
      steps_[next_++](modal);
      return;
    }
    if (!waiting_.isValid()) waiting_.start();
    if (waiting_.elapsed() > 20000) {
      stuck_ = true;
      waiting_.invalidate();
      modal->close();
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::deque<QPointer<QWidget>> shown_;
  QTimer timer_;
  QElapsedTimer waiting_;
  bool stuck_ = false;
};

}  // namespace mirn::testing
