// The locale the batch command's messages follow, for the tests: every test
// program that runs the command starts in the C locale (tests/cli/
// c_locale.cpp), whatever the shell it was started from, and a test of the
// Japanese messages sets a Japanese one for its scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/messages.h"

namespace mirn::testing {

// LANG set to `lang` and LC_ALL and LC_MESSAGES unset for the scope; the old
// values back after.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* lang) {
    for (Saved& saved : saved_) {
      if (const char* value = std::getenv(saved.name)) saved.value = value;
      ::unsetenv(saved.name);
    }
    ::setenv("LANG", lang, 1);
  }
  ~ScopedLocale() {
    for (const Saved& saved : saved_) {
      if (saved.value) {
        ::setenv(saved.name, saved.value->c_str(), 1);
      } else {
        ::unsetenv(saved.name);
      }
    }
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  Saved saved_[3] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
};

// The message language set for the scope, for a test of a part of the
// command (the command sets it from the locale itself); English after.
class ScopedMessageLanguage {
 public:
  explicit ScopedMessageLanguage(Language language) { SetMessageLanguage(language); }
  ~ScopedMessageLanguage() { SetMessageLanguage(Language::kEnglish); }
  ScopedMessageLanguage(const ScopedMessageLanguage&) = delete;
  ScopedMessageLanguage& operator=(const ScopedMessageLanguage&) = delete;
};

// The Japanese locale of the tests.
inline constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";

}  // namespace mirn::testing
