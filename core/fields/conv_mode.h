// The conversion mode: whether the source's records are comma- or
// TAB-separated. Its numbers are the indices of the two conversion menu items
// and what the recent sources keep ("0," and "1,"), so they never change.
#pragma once

namespace mirn {

enum class ConvMode : int { kCommaMode = 0, kTabMode = 1 };

// The modes are known by these two names throughout the program.
using enum ConvMode;

// The separator of the mode's own rules: a comma, or a TAB.
constexpr char Separator(ConvMode mode) { return mode == kTabMode ? '\t' : ','; }

}  // namespace mirn
