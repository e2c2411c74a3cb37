// The conversion command's start in the window, written once for the menu's
// two items and for a file named to it (a drop, a recent source, `mirn
// FILE`): the source chosen or named, read, a source without records told,
// then the destination chosen. The window opens the field assignment window
// when both are; every file call, message and chooser goes through the
// interfaces given, so each way the start can end is testable without a
// display.
#pragma once

#include <optional>
#include <string>

#include "core/choose/file_chooser.h"
#include "core/convert/shared_data.h"
#include "core/fields/conv_mode.h"
#include "core/platform/desktop.h"
#include "core/platform/file_store.h"
#include "core/windows/center_form.h"

namespace mirn {

// SrcFileName = the source chooser's result ("" when cancelled); a confirmed,
// non-empty name is read with ReadSourceFile, which reports a file it cannot
// open. Returns true when a source was chosen and its records read, so that
// the conversion goes on.
bool ChooseSourceFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                      Desktop& desktop, FileStore& files);
bool ChooseSourceFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                      Desktop& desktop);

// Where a conversion's source comes from.
struct ConversionStart {
  ConvMode conv_mode = kCommaMode;
  // The file named to the window; none: the source chooser asks for one.
  std::optional<std::string> source;
};

// How the start ended; only kChosen goes on to the assignment.
enum class StartEnd {
  kChosen,           // the source read, with records, and a destination chosen
  kSourceCancelled,  // the source chooser was cancelled (or gave no name)
  kSourceUnread,     // the source could not be read, or its reading was cancelled; told
  kNoRecords,        // the source holds no record; told (kNoRecordsMessage)
  kDestCancelled,    // a named source's destination chooser was cancelled
};

// The start, with the windows' reading options (PrepareWindowReading) and
// data.ConvMode = start.conv_mode. A chosen source: the source chooser, the
// reading, the no-records message, the destination chooser; a cancelled
// destination choice starts again from the source chooser, which proposes
// the source just chosen, until both are confirmed or the source choice is
// cancelled. A named source is read without the source chooser, and a
// cancelled destination choice ends the start. SrcOpenFailed is cleared
// before each reading, so that it tells of this start's source alone.
StartEnd StartConversion(SharedData& data, const ConversionStart& start, FileChooser& chooser,
                         const WindowRect& main_window, Desktop& desktop,
                         FileStore& files = SystemFileStore());

}  // namespace mirn
