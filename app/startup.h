// The program's start: the single-instance rule, then the main window, centred
// and shown, and the application directory made the current directory when
// the program may write there (else the directory it was started in stays).
#pragma once

#include <memory>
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

// `mirn FILE...`: once the event loop runs, the conversion of each file in
// turn (see MirnWnd::receiveFiles); nothing without files.
void ConvertAtStart(MirnWnd& window, const std::vector<std::string>& sources);

}  // namespace mirn
