// A command of the windows that runs out of memory (a record too large to
// show, a list too long to build) ends with "メモリが足りません。" and leaves
// the program running: nothing it was doing is half-applied to a file. The
// memory is caught where the command starts (a menu item, a button, a key,
// a drop); below, only what must answer for itself catches it (a file
// written or left as it was, a store that could not be read).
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

// `command` as the slot a control starts it through, run within memory.
template <typename Command>
auto WithinMemory(Desktop& desktop, Command command) {
  return [&desktop, command = std::move(command)] { RunWithinMemory(desktop, command); };
}

}  // namespace mirn
