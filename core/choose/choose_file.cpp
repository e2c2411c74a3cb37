/*
 * Prepares the file chooser for a source or a destination, shows it centred on the main window and
 * stores the outcome in the shared data. The file types are rebuilt on each call because they
 * depend on the chooser mode and the conversion mode. ChooseDestFile runs ChooseFile and then adds
 * the destination's name and kind.
 */
#include "core/choose/choose_file.h"

#include "core/choose/file_types.h"

namespace mirn {

std::string ProposedDestName(const std::string& source_name) {
  const std::size_t slash = source_name.rfind('/');
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // A hidden file's leading "." belongs to its name.
  const std::size_t first_after = source_name.find_first_not_of('.', name_start);
  // The search starts inside the file name, so dots in folders do not count, and it stops at the
  // first dot: "/d.x/list.old.csv" gives "/d.x/list.mrs", and "/d.x/.list.csv" gives
  // "/d.x/.list.mrs". Without a dot the ending is simply added.
  const std::size_t dot =
      first_after == std::string::npos ? std::string::npos : source_name.find('.', first_after);
  return (dot == std::string::npos ? source_name : source_name.substr(0, dot)) + ".mrs";
}

std::optional<std::string> ChooseFile(ConversionSource& data, FileChooser& chooser, ChooserMode mode,
                                      const WindowRect& main_window, Desktop& desktop) {
  // A chooser being prepared is not cancelled; how it closes decides.
  data.FileDlgCancelled = false;
  chooser.SetCaption(ChooserTitle(mode), mode);
  chooser.ClearFileTypes();
  if (mode == ChooserMode::kSource) {
    chooser.AddFileType(SourceFileType(data.ConvMode));
    chooser.SelectFileType(0);
    chooser.AddFileType(kAllFilesType);
    for (const ExtraFileType& type : kExtraSourceTypes) chooser.AddFileType(type.text);
    if (!data.SrcFileName.empty()) chooser.SetFileName(data.SrcFileName);
  } else {
    chooser.AddFileType(kDestFileType);
    chooser.SelectFileType(0);
    chooser.AddFileType(SourceFileType(data.ConvMode));
    chooser.AddFileType(kAllFilesType);
    for (const DestFileType& type : kExtraDestTypes) chooser.AddFileType(type.text);
    chooser.SetFileName(ProposedDestName(data.SrcFileName));
  }
  const WindowRect placed = CenterForm(main_window, chooser.Bounds(), desktop.Screen());
  chooser.MoveTo(placed.left, placed.top);
  const bool confirmed = chooser.ShowModal();
  data.FileDlgCancelled = !confirmed;
  if (!confirmed) return std::nullopt;
  return chooser.FileName();
}

bool ChooseDestFile(SharedData& data, FileChooser& chooser, const WindowRect& main_window,
                    Desktop& desktop) {
  const std::optional<std::string> chosen =
      ChooseFile(data, chooser, ChooserMode::kDest, main_window, desktop);
  // Cancelling clears the destination name but leaves DstKind as it was, so the kind means
  // something only together with a name.
  data.DstFileName = chosen.value_or("");
  if (chosen) data.DstKind = DestKindOfFileType(chooser.SelectedFileType());
  return chosen.has_value();
}

}  // namespace mirn
