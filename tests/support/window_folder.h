// The folder of a window test: each test runs in a scratch folder of its own,
// the current directory while it lasts, with the program's state file kept
// there, new program data whose program directory (where the settings file
// goes) it is, and a new recording desktop.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/convert/shared_data.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/scratch_dir.h"

namespace mirn::testing {

// Before each test (Qt Test's init()); returns the state file's name.
inline std::string EnterWindowFolder(std::unique_ptr<ScratchDir>& scratch, SharedData& data,
                                     RecordingDesktop& desktop) {
  scratch = std::make_unique<ScratchDir>();
  std::string state_file = KeepStateIn(*scratch);
  std::filesystem::current_path(scratch->path());
  data = SharedData();
  data.AppDir = scratch->path().string();
  desktop = RecordingDesktop();
  return state_file;
}

// After each test (cleanup()): the folder left and removed.
inline void LeaveWindowFolder(std::unique_ptr<ScratchDir>& scratch) {
  std::filesystem::current_path("/");
  scratch.reset();
}

}  // namespace mirn::testing
