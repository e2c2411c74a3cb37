#include "dialogs/heading_check_box.h"

#include <QCheckBox>

#include <algorithm>

#include "core/choose/file_types.h"
#include "core/commands/reading_settings.h"
#include "dialogs/file_dlg.h"
#include "widgets/twips.h"

namespace mirn {
namespace {

// Follows the chooser's mode: the source chooser shows the box with the
// remembered choice.
void ShowForMode(ChooserMode mode, QCheckBox& box, SharedData& data) {
  const bool source = mode == ChooserMode::kSource;
  box.setVisible(source);
  if (!source) return;
  const bool heading = RememberedHeading(data.AppDir);
  box.setChecked(heading);
  data.SrcReading.heading = heading;
}

}  // namespace

QCheckBox* AddHeadingCheckBox(FileDlg& chooser, SharedData& data) {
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
  ShowForMode(chooser.mode(), *box, data);
  QObject::connect(&chooser, &FileDlg::modeChanged, box,
                   [box, &data](ChooserMode mode) { ShowForMode(mode, *box, data); });
  QObject::connect(box, &QCheckBox::toggled, box, [&data](bool checked) {
    data.SrcReading.heading = checked;
    RememberHeading(checked);
  });
  return box;
}

}  // namespace mirn
