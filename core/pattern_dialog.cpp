/*
 * Picks the dialog's caption and prompt by mode, and tells from the titles value whether loading
 * is offered.
 */
#include "core/pattern_dialog.h"

#include "core/number_forms.h"

namespace mirn {

const char* PatternDialogCaption(PatternMode mode) {
  return mode == PatternMode::kRegister ? kRegisterCaption : kLoadCaption;
}

const char* PatternDialogPrompt(PatternMode mode) {
  return mode == PatternMode::kRegister ? kRegisterPrompt : kLoadPrompt;
}

bool LoadCommandEnabled(std::string_view pattern_titles) {
  // "00", as in a newly created store, gives false.
  return ParseLeadingNumber(pattern_titles.substr(0, 2)) != 0;
}

}  // namespace mirn
