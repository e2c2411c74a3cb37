#include "dialogs/heading_check_box.h"

#include <QCheckBox>
#include <QEvent>

#include <algorithm>

#include "core/choose/file_types.h"
#include "core/settings/reading_settings.h"
#include "widgets/twips.h"

namespace mirn {
namespace {

// Follows the chooser's caption: the source chooser shows the box with the
// remembered choice.
class CaptionWatcher : public QObject {
 public:
  CaptionWatcher(QDialog& chooser, QCheckBox& box, SharedData& data)
      : QObject(&chooser), chooser_(chooser), box_(box), data_(data) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &chooser_ && event->type() == QEvent::WindowTitleChange) update();
    return false;
  }

  void update() {
    const bool source = chooser_.windowTitle() == QString::fromUtf8(kSourceChooserTitle);
    box_.setVisible(source);
    if (!source) return;
    const bool heading = RememberedHeading(data_.AppDir);
    box_.setChecked(heading);
    data_.SrcReading.heading = heading;
  }

 private:
  QDialog& chooser_;
  QCheckBox& box_;
  SharedData& data_;
};

}  // namespace

QCheckBox* AddHeadingCheckBox(QDialog& chooser, SharedData& data) {
  auto* box = new QCheckBox(QString::fromUtf8(kHeadingCheckBoxCaption), &chooser);
  box->setObjectName("chkHeading");
  box->setGeometry(TwipsRect(6540, 3840, 1620, 390));
  // The whole caption, whatever the font draws it with: wider when it needs
  // to be, and moved left as far as the chooser's right edge asks.
  const int width = std::max(box->width(), box->sizeHint().width());
  const int right_margin = Px(60);
  box->setGeometry(std::min(box->x(), chooser.width() - right_margin - width), box->y(), width,
                   box->height());
  box->setFocusPolicy(Qt::NoFocus);
  box->setToolTip(QString::fromUtf8(
      "1 行目を項目名として読み、変換しません。項目名は割り付けの最初の名前になります。"));
  auto* watcher = new CaptionWatcher(chooser, *box, data);
  chooser.installEventFilter(watcher);
  watcher->update();
  QObject::connect(box, &QCheckBox::toggled, box, [&data](bool checked) {
    data.SrcReading.heading = checked;
    RememberHeading(checked);
  });
  return box;
}

}  // namespace mirn
