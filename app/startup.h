// The program's start: the single-instance rule, then the main window, centred
// and shown, and the application directory made the current directory when
// the program may write there (else the directory it was started in stays).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/mirn_wnd.h"
#include "app/single_instance.h"
#include "core/file_store.h"

namespace mirn {

// Returns the shown main window, or nothing when another instance runs (the
// message has been shown then and no window was made). `files` tells whether
// the program's directory can be written.
std::unique_ptr<MirnWnd> StartMirn(SharedData& data, Desktop& desktop, InstanceLock& lock,
                                   FileStore& files = SystemFileStore());

// `mirn FILE`: once the event loop runs, the conversion command on `source`
// (see MirnWnd::convertSource); nothing without a source.
void ConvertAtStart(MirnWnd& window, const std::optional<std::string>& source);

}  // namespace mirn
