// The line the main window's status bar shows after 確定: what was written,
// how many records, into which file.
#pragma once

#include <cstddef>
#include <string>

#include "core/commands/write_dest_file.h"

namespace mirn {

// "1,234 件のレコードを書き込みました: meibo.mrs", with what the report adds
// (values written empty, or a file that was left as it was). `file` is the
// destination as shown (UTF-8).
std::string WrittenStatusText(const WriteReport& report, std::size_t record_count,
                              const std::string& file);

}  // namespace mirn
