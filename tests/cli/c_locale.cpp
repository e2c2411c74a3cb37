// The batch command's tests run in the C locale, so that its messages are
// the same whatever locale the tests were started in: the command's English.
// The tests of its Japanese set a Japanese locale themselves.
#include <cstdlib>

namespace {

const bool kInCLocale = [] {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "C", 1);
  return true;
}();

}  // namespace
