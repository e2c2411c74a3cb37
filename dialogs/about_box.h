// The version box: the product name, the version, a notice, the main
// window's icon and five lines of system information, read afresh every time
// the box opens. It has only an OK button; Esc does not close it.
#pragma once

#include "widgets/no_cancel_dialog.h"
#include "core/platform/desktop.h"
#include "core/about/system_figures.h"

namespace mirn {

using SystemFiguresReader = SystemFigures (*)();

inline constexpr const char* kAboutNotice = "住所録用 CSV ファイル変換ツール";

class AboutBox : public NoCancelDialog {
  Q_OBJECT

 public:
  // Loads the box: centred on the screen, `owner`'s icon, the figures of one
  // call of `read_figures`.
  AboutBox(QWidget* owner, Desktop& desktop, SystemFiguresReader read_figures = ReadSystemFigures);
};

// The about command: a new box, shown modally until its OK or close command.
void ShowAboutBox(QWidget* owner, Desktop& desktop,
                  SystemFiguresReader read_figures = ReadSystemFigures);

}  // namespace mirn
