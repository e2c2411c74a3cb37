/*
 * Formats figures already read into the about box's texts; it reads nothing from the system
 * itself, so the same figures give the same lines.
 */
#include "core/about/about_lines.h"

#include "core/text/number_forms.h"

namespace mirn {

AboutLines FormatAboutLines(const SystemFigures& figures) {
  AboutLines lines;
  lines.mode = (figures.win_flags & kWfEnhanced) != 0 ? "386エンハンスド モード" : "スタンダード モード";
  lines.coprocessor = (figures.win_flags & kWf80x87) != 0 ? "数値演算プロセッサ：あり"
                                                          : "数値演算プロセッサ：なし";
  // Divided as floating point so that the fraction survives until FormatGrouped rounds: 1536 bytes
  // arrive there as 1.5, not 1.
  const double kilobytes = static_cast<double>(figures.free_bytes) / 1024.0;
  lines.memory = "メモリ            ：" + FormatGrouped(kilobytes) + " KB 使用可能";
  lines.system_resources =
      "システム  リソース：" + std::to_string(figures.system_resources) + "% 使用可能";
  lines.gdi_user_resources = "(GDI：" + std::to_string(figures.gdi_resources) + "% , USER：" +
                             std::to_string(figures.user_resources) + "%)";
  return lines;
}

}  // namespace mirn
