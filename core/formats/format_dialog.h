// The named formats dialog as the field assignment window opens it: the
// caption and the prompt of each mode, and when "読込(&R)" has a format to
// load.
#pragma once

#include <string_view>

#include "core/formats/format_store.h"

namespace mirn {

inline constexpr const char* kRegisterCaption = "書式の登録";
inline constexpr const char* kLoadCaption = "書式の読み込み";
inline constexpr const char* kRegisterPrompt = "登録書式名を入力または選択してください";
inline constexpr const char* kLoadPrompt = "書式名を選択してください";

// The dialog's window caption in `mode`: "書式の登録" or "書式の読み込み".
const char* FormatDialogCaption(FormatMode mode);

// The prompt above the name list in `mode`.
const char* FormatDialogPrompt(FormatMode mode);

// Whether "読込(&R)" is enabled when the field assignment window opens, from
// the "titles" value just read: exactly when its first two bytes give a
// number other than 0 (the header length, 2 + 2 per format). "00" is a store
// never rewritten since it was made; one rewritten without formats reads
// "02" and still enables the button. Registering a format enables it later.
bool LoadCommandEnabled(std::string_view pattern_titles);

}  // namespace mirn
