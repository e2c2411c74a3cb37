// The file chooser as the file-choice launchers see it. The program's own
// file dialog implements it; the tests use a fake that records every call.
//
// The chooser is loaded on first use and keeps its state while it is only
// hidden (its OK action); its cancel action unloads it, so the next use
// loads a fresh one. It tells how it closed through ShowModal's result; the
// launcher keeps ConversionSource::FileDlgCancelled from that.
#pragma once

#include <cstddef>
#include <string>

#include "core/choose/file_types.h"
#include "core/windows/center_form.h"

namespace mirn {

class FileChooser {
 public:
  virtual ~FileChooser() = default;

  // The caption (UTF-8) and what the chooser chooses, which decides the
  // patterns of its type entries and whether it shows the source's own
  // controls. The first call after an unload loads the chooser.
  virtual void SetCaption(const std::string& caption, ChooserMode mode) = 0;

  // The file type list. The chooser never reads the entries' texts (UTF-8),
  // only the index of the selected one; selecting an entry applies its
  // pattern and writes the pattern into the file name box.
  virtual void ClearFileTypes() = 0;
  virtual void AddFileType(const std::string& text) = 0;
  virtual void SelectFileType(std::size_t index) = 0;
  // The entry selected when the chooser closed (0 when none is).
  virtual std::size_t SelectedFileType() const = 0;

  // The file name box, in the file system's bytes.
  virtual void SetFileName(const std::string& name) = 0;
  virtual std::string FileName() const = 0;

  // The chooser's outer rectangle, in twips, and a move of its top-left corner.
  virtual WindowRect Bounds() const = 0;
  virtual void MoveTo(int left, int top) = 0;

  // Shows the chooser modally; returns when it is hidden (OK: true) or
  // unloaded (cancel, or the window's close command: false).
  virtual bool ShowModal() = 0;
};

}  // namespace mirn
