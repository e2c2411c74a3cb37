// Where the desktop sends help requests: the program's own help window stands
// in for the platform's help viewer.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/desktop.h"

namespace mirn {

class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual void Request(const std::string& help_file, HelpCommand command, std::uint32_t data) = 0;
};

}  // namespace mirn
