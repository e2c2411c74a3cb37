/*
 * One search for any refused byte; an empty name passes.
 */
#include "core/choose/file_name_check.h"

namespace mirn {

bool IsAcceptedFileName(std::string_view name) {
  return name.find_first_of(";> ,+|") == std::string_view::npos;
}

}  // namespace mirn
