// Number format codes from random bytes: showing a value ends, whatever the
// code; a code not understood shows the plain value, the general format
// shows the general number, a code of valid UTF-8 shows valid UTF-8, and a
// format read once shows what the one-call function shows.
#include <cstring>
#include <string>

#include "core/sheets/cell_values.h"
#include "core/sheets/number_format.h"
#include "core/text/cp932.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool ValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!mirn::DecodeUtf8(text, &i)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  const bool date1904 = (data[8] & 1) != 0;
  const std::string code(reinterpret_cast<const char*>(data) + 9, size - 9);
  const mirn::ShownNumber shown = mirn::ShowNumber(value, code, date1904);
  const mirn::NumberFormat format(code);
  const mirn::ShownNumber again = format.Show(value, date1904);
  FUZZ_CHECK(again.text == shown.text && again.understood == shown.understood);
  if (!shown.understood || format.general()) FUZZ_CHECK(shown.text == mirn::GeneralNumber(value));
  if (ValidUtf8(code)) {
    FUZZ_CHECK(ValidUtf8(shown.text));
    FUZZ_CHECK(ValidUtf8(format.ShowText("山田")));
  }
  if (!format.changes_text()) FUZZ_CHECK(format.ShowText("abc") == "abc");
  return 0;
}
