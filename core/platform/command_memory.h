// A command of the windows that runs out of memory (a record too large to
// show, a list too long to build) ends with "メモリが足りません。" and leaves
// the program running: nothing it was doing is half-applied to a file.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "core/platform/desktop.h"
#include "core/platform/file_error.h"

namespace mirn {

// Runs `command`; true when it ran to its end, false when memory ran out
// (told with the exclamation icon).
template <typename Command>
bool RunWithinMemory(Desktop& desktop, Command&& command) {
  try {
    std::forward<Command>(command)();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  desktop.ShowMessage(kOutOfMemoryMessage, MessageIcon::kExclamation, MessageButtons::kOk);
  return false;
}

}  // namespace mirn
