/*
 * Chooses the dialog's texts by mode and reads the load button's state from the titles header.
 */
#include "core/formats/format_dialog.h"

#include "core/text/number_forms.h"

namespace mirn {

const char* FormatDialogCaption(FormatMode mode) {
  return mode == FormatMode::kRegister ? kRegisterCaption : kLoadCaption;
}

const char* FormatDialogPrompt(FormatMode mode) {
  return mode == FormatMode::kRegister ? kRegisterPrompt : kLoadPrompt;
}

bool LoadCommandEnabled(std::string_view pattern_titles) {
  // substr clamps the length, so a value under two bytes does not throw.
  return ParseLeadingNumber(pattern_titles.substr(0, 2)) != 0;
}

}  // namespace mirn
