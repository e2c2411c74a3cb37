// The initialization-file functions against their rules, over any file: a
// key written reads back as written (cut to 255 bytes), every other key reads
// as before, a value holding a line break is refused, and a write that fails
// at any step leaves the file byte for byte as it was; no scratch file is
// left, only the previous file as Mirn.ini.bak.
#include <algorithm>
#include <map>
#include <string>

#include "core/settings/profile_string.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_file_store.h"

namespace {

constexpr const char* kFile = "/settings/Mirn.ini";

// A section or key name the functions can hold: one to eight bytes of
// letters, digits and a double-byte character, never blank at either end.
std::string Name(mirn::fuzz::InputReader& input) {
  static const std::string kAlphabet = "abcXYZ019_.";
  const std::size_t length = 1 + input.Byte() % 8;
  std::string name;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = input.Byte();
    if (b % 16 == 15) {
      name += "\x93\x8c";  // 東
    } else {
      name += kAlphabet[b % kAlphabet.size()];
    }
  }
  return name;
}

std::string Get(mirn::testing::MemoryFileStore& store, const std::string& section,
                const std::string& key) {
  std::string value;
  const std::size_t n = mirn::GetPrivateProfileString(section, key, "<none>", &value, kFile, store);
  FUZZ_CHECK(n == value.size());
  FUZZ_CHECK(n <= mirn::kProfileValueMax);
  return value;
}

bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirn::fuzz::InputReader input(data, size);
  const std::uint8_t choices = input.Byte();
  const std::string section = (choices & 1) ? "Mirn" : Name(input);
  const std::string key = Name(input);
  const std::string other_section = (choices & 2) ? section : Name(input);
  const std::string other_key = Name(input);
  std::string value = input.Until('\0');
  if (choices & 4) value.erase(std::remove(value.begin(), value.end(), '\n'), value.end());
  if (choices & 4) value.erase(std::remove(value.begin(), value.end(), '\r'), value.end());
  const int fail_at = (choices & 8) ? 1 + (choices >> 4) % 3 : 0;

  mirn::testing::MemoryFileStore store;
  const bool file_exists = (choices & 16) == 0;
  if (file_exists) store.files[kFile] = input.Rest();
  const std::map<std::string, std::string> before = store.files;
  const std::string other_before = Get(store, other_section, other_key);

  store.fail_at = fail_at;
  const mirn::FileError error =
      mirn::WritePrivateProfileString(section, key, value, kFile, store);
  store.fail_at = 0;

  const bool holds_break = value.find_first_of("\r\n") != std::string::npos;
  if (holds_break) FUZZ_CHECK(error.Is(EINVAL));
  // No scratch file is left, whatever happened; the one other file a write
  // may leave is the previous settings file, kept whole as "Mirn.ini.bak".
  const std::string backup = std::string(kFile) + ".bak";
  for (const auto& [name, bytes] : store.files) {
    if (name == kFile) continue;
    FUZZ_CHECK(name == backup);
    FUZZ_CHECK(file_exists && bytes == before.at(kFile));
  }
  if (!error.ok()) {
    FUZZ_CHECK(store.files.count(kFile) == before.count(kFile));
    if (file_exists) FUZZ_CHECK(store.files.at(kFile) == before.at(kFile));
    return 0;
  }
  FUZZ_CHECK(Get(store, section, key) == value.substr(0, mirn::kProfileValueMax));
  const bool same_key = SameAscii(other_section, section) && SameAscii(other_key, key);
  if (!same_key) FUZZ_CHECK(Get(store, other_section, other_key) == other_before);
  return 0;
}
