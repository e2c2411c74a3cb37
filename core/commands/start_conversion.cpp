/*
 * Runs the choosing and reading that come before field assignment, and reports as a StartEnd how
 * far it got. Both ways set the mode, read the source, and stop at one without records before
 * asking for a destination. SrcFileName carries the chooser's result between the functions.
 */
#include "core/commands/start_conversion.h"

#include "core/choose/choose_file.h"
#include "core/commands/read_source_file.h"
#include "core/commands/reading_settings.h"
#include "core/convert/source_check.h"

namespace mirn {
namespace {

// Told at once, before a destination is asked for to no purpose.
bool ToldNoRecords(const SharedData& data, Desktop& desktop) {
  const std::optional<std::string> message = NoRecordsMessage(data);
  if (message) desktop.ShowMessage(*message, MessageIcon::kExclamation, MessageButtons::kOk);
  return message.has_value();
}

}  // namespace

bool ChooseSourceFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                      Desktop& desktop, FileStore& files) {
  const std::optional<std::string> chosen =
      ChooseFile(data, chooser, ChooserMode::kSource, main_window, desktop);
  // A cancelled chooser and an empty name both leave "", which StartConversion uses to tell a
  // cancelled choice from a failed reading.
  data.SrcFileName = chosen.value_or("");
  if (data.SrcFileName.empty()) return false;
  return ReadSourceFile(data, data.SrcFileName, desktop, files);
}

bool ChooseSourceFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                      Desktop& desktop) {
  return ChooseSourceFile(data, chooser, main_window, desktop, SystemFileStore());
}

StartEnd StartConversion(SharedData& data, const ConversionStart& start, FileChooser& chooser,
                         const WindowRect& main_window, Desktop& desktop, FileStore& files) {
  // Must come before the first reading, which takes its options from data.
  PrepareWindowReading(data, files);
  if (start.source) {
    // Set before the reading, because a table's rows are built according to ConvMode.
    data.ConvMode = start.conv_mode;
    data.SrcOpenFailed = false;
    data.SrcFileName = *start.source;
    if (!ReadSourceFile(data, *start.source, desktop, files)) return StartEnd::kSourceUnread;
    if (ToldNoRecords(data, desktop)) return StartEnd::kNoRecords;
    if (!ChooseDestFile(data, chooser, main_window, desktop)) return StartEnd::kDestCancelled;
    return StartEnd::kChosen;
  }
  // Only a cancelled destination comes round again; the other ends return.
  for (;;) {
    data.ConvMode = start.conv_mode;
    data.SrcOpenFailed = false;
    if (!ChooseSourceFile(data, chooser, main_window, desktop, files)) {
      return data.SrcFileName.empty() ? StartEnd::kSourceCancelled : StartEnd::kSourceUnread;
    }
    if (ToldNoRecords(data, desktop)) return StartEnd::kNoRecords;
    if (ChooseDestFile(data, chooser, main_window, desktop)) return StartEnd::kChosen;
  }
}

}  // namespace mirn
