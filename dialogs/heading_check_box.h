// The source chooser's check box "先頭行は見出し(&E)": record 1 of the source
// holds headings. Shown only while the chooser chooses a source; its state is
// remembered in the state file and goes into the shared reading options.
// It takes no Tab stop (the chooser's Tab order stays as designed); a click
// or Alt+E toggles it.
#pragma once

#include <QDialog>

#include "core/convert/shared_data.h"

class QCheckBox;

namespace mirn {

class FileDlg;

inline constexpr const char* kHeadingCheckBoxCaption = "先頭行は見出し(&E)";

// Adds the check box to `chooser`, which shows it whenever it chooses a source.
QCheckBox* AddHeadingCheckBox(FileDlg& chooser, SharedData& data);

}  // namespace mirn
