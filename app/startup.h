// The program's start: the single-instance rule, then the main window, centred
// and shown, and the application directory made the current directory when
// the program may write there (else the directory it was started in stays).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "app/mirn_wnd.h"
#include "app/single_instance.h"
#include "core/platform/file_store.h"

namespace mirn {

// Returns the shown main window, listening for the files of a later start,
// or nothing when another instance runs: then `sources` (of `mirn FILE...`)
// are handed to it (*handed_off is set), or, with no files or when it does
// not take them, the refusal is shown; no window was made either way.
// `files` tells whether the program's directory can be written, and changes
// the current directory.
std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock,
                                   FileStore& files = SystemFileStore(),
                                   const std::vector<std::string>& sources = {},
                                   bool* handed_off = nullptr);

// The one line `mirn` ends with, status 1, when the window system it would
// use has no display named: "mirn: 画面に接続できません (DISPLAY)" (or
// WAYLAND_DISPLAY); nothing when one is named or a platform that needs none
// (offscreen, ...) is chosen. `args` are the program's arguments after its
// name; `env` reads the environment.
std::optional<std::string> NoDisplayLine(const std::vector<std::string>& args,
                                         const std::function<const char*(const char*)>& env);
// The same line for a display that is named but cannot be reached: told
// instead of Qt's abort when its platform plugin cannot start.
void EndWithoutDisplayInsteadOfAborting();

// `mirn FILE...`: once the event loop runs, the conversion of each file in
// turn (see MirnWnd::receiveFiles); nothing without files.
void ConvertAtStart(MirnWnd& window, const std::vector<std::string>& sources);

}  // namespace mirn
