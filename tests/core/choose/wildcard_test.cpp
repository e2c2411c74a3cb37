/*
 * Covers the matching of file names against Windows-style patterns, and the filter that applies it
 * to a list of names. The pattern must account for the whole name, and ASCII letters match in
 * either case.
 */
#include "core/choose/wildcard.h"

#include <gtest/gtest.h>

#include "core/choose/directory_listing.h"

namespace mirn {
namespace {

TEST(MatchesWildcard, WindowsWildcards) {
  struct Case {
    const char* name;
    const char* file;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"extension", "meibo.csv", "*.csv", true},
      {"upper-case name under a lower-case pattern", "DATA.CSV", "*.csv", true},
      {"mixed case", "Data.Csv", "*.CSV", true},
      {"other extension", "meibo.txt", "*.csv", false},
      {"extension is a suffix, not a substring", "meibo.csv.bak", "*.csv", false},
      {"longer extension", "meibo.csvx", "*.csv", false},
      {"two dots", "a.b.csv", "*.csv", true},
      {"nothing before the dot", ".csv", "*.csv", true},
      {"all files", "meibo.txt", "*.*", true},
      {"all files takes a name without a dot", "README", "*.*", true},
      {"all files takes a name ending in a dot", "README.", "*.*", true},
      {"question mark is one byte", "a1.txt", "a?.txt", true},
      {"question mark is not zero bytes", "a.txt", "a?.txt", false},
      {"star in the middle", "meibo2024.csv", "mei*.csv", true},
      {"double-byte name", "名簿.csv", "*.csv", true},
      {"non-ASCII bytes are not folded", "名簿.csv", "名簿.CSV", true},
      {"plain name", "a.csv", "a.csv", true},
      {"plain name differs", "b.csv", "a.csv", false},
      {"empty pattern", "a.csv", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesWildcard(c.file, c.pattern), c.matches);
  }
}

// The result keeps the names' own spelling and order: a.CSV stays in upper case although the
// pattern that found it is lower case.
TEST(MatchingFiles, KeepsOrder) {
  EXPECT_EQ(MatchingFiles({"a.CSV", "b.txt", "c.csv"}, "*.csv"),
            (std::vector<std::string>{"a.CSV", "c.csv"}));
}

}  // namespace
}  // namespace mirn
