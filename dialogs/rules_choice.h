// The source chooser's choice of the rules a source is read by: 自動 (the
// spreadsheet rules for a source in Unicode, Mirn's own for CP932), Mirn's
// rules or the spreadsheet rules. Shown only while the chooser chooses a
// source, beside the heading check box; it goes into the shared reading
// options. Alt+U moves to it.
#pragma once

#include <QDialog>

#include "core/read/conversion_source.h"

class QComboBox;

namespace mirn {

class FileDlg;

inline constexpr const char* kRulesChoiceCaption = "区切りの規則(&U):";
inline constexpr const char* kAutomaticRulesName = "自動";

// Adds the label and the list to `chooser`, which shows them whenever it
// chooses a source.
QComboBox* AddRulesChoice(FileDlg& chooser, ConversionSource& data);

}  // namespace mirn
