// The file-choice launchers: preparing the file chooser for the source or
// the destination of a conversion, showing it, and taking its result into
// the shared data. The source chosen is read by ChooseSourceFile
// (core/commands/start_conversion.h).
#pragma once

#include <optional>
#include <string>

#include "core/windows/center_form.h"
#include "core/platform/desktop.h"
#include "core/choose/file_chooser.h"
#include "core/convert/shared_data.h"

namespace mirn {

// The destination name proposed for a source: the bytes of its file name
// before the first "." followed by ".mrs" ("DATA.CSV" -> "DATA.mrs",
// "A.B.CSV" -> "A.mrs"). A name without "." gets ".mrs" appended. Only the
// last part of a path is cut, so a "." in a directory name or in "../" never
// moves the proposal to another directory, and the leading "." of a hidden
// file does not count.
std::string ProposedDestName(const std::string& source_name);

// Prepares `chooser` in `mode` under the mode's title, centres it over
// `main_window`, shows it modally and
// returns the text of its file name box, or nothing when it was cancelled.
// data.FileDlgCancelled is kept here alone: 0 while the chooser is prepared
// and shown, then 1 exactly when it was cancelled. In this
// order: caption; type list emptied; source: the entry of data.ConvMode, the
// first entry selected, "全ファイル(*.*)", the workbook and contact types,
// then the previous SrcFileName in
// the name box when there is one; destination: "テキスト(*.mrs)", the first
// entry selected, the entry of data.ConvMode, "全ファイル(*.*)", then the
// proposed name in the name box. Selecting the first entry writes its pattern
// into the box; the name written after it replaces the pattern.
std::optional<std::string> ChooseFile(ConversionSource& data, FileChooser& chooser, ChooserMode mode,
                                      const WindowRect& main_window, Desktop& desktop);

// DstFileName = the destination chooser's result ("" when cancelled), and
// DstKind the kind of the file type selected when it closed with OK.
// Returns true when a destination was chosen.
bool ChooseDestFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                    Desktop& desktop);

}  // namespace mirn
