// The five lines of system information in the about box. The fixed texts
// are padded so that, in a fixed-pitch font where a double-byte character
// takes two columns, the full-width colon falls in column 19 of the
// coprocessor, memory and system resources lines. UTF-8.
#pragma once

#include <string>

#include "core/about/system_figures.h"

namespace mirn {

struct AboutLines {
  std::string mode;                // "386エンハンスド モード" / "スタンダード モード"
  std::string coprocessor;         // "数値演算プロセッサ：あり" / "：なし"
  std::string memory;              // "メモリ            ：12,056 KB 使用可能"
  std::string system_resources;    // "システム  リソース：72% 使用可能"
  std::string gdi_user_resources;  // "(GDI：85% , USER：72%)"
};

// Free memory is shown in kilobytes ("#,#": rounded, grouped by threes, no
// digit at all when it rounds to 0); the percentages in plain decimal.
AboutLines FormatAboutLines(const SystemFigures& figures);

}  // namespace mirn
