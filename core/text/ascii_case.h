// Case folding for names that Windows compares without regard to case: only
// the ASCII letters A-Z fold; every other byte, the bytes of double-byte
// characters among them, stays as it is.
#pragma once

namespace mirn {

constexpr char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace mirn
