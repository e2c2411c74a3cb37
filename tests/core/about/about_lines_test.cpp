/*
 * Fills a SystemFigures by hand and compares the text FormatAboutLines makes of it, so nothing
 * here depends on the machine the tests run on. The strings are compared whole: spacing,
 * full-width punctuation and digit grouping all count.
 */
#include "core/about/about_lines.h"

#include <gtest/gtest.h>

namespace mirn {
namespace {

TEST(FormatAboutLines, ModeAndCoprocessorFromTheFlags) {
  struct Case {
    std::uint32_t flags;
    const char* mode;
    const char* coprocessor;
  };
  // The two flags are read independently of each other and of other bits: 0x0010 carries neither,
  // and with all bits set both answers are still yes.
  const Case cases[] = {
      {kWfEnhanced | kWf80x87, "386エンハンスド モード", "数値演算プロセッサ：あり"},
      {kWfEnhanced, "386エンハンスド モード", "数値演算プロセッサ：なし"},
      {kWf80x87, "スタンダード モード", "数値演算プロセッサ：あり"},
      {0x0010, "スタンダード モード", "数値演算プロセッサ：なし"},  // any other mode
      {0xFFFFFFFF, "386エンハンスド モード", "数値演算プロセッサ：あり"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SystemFigures figures;
    figures.win_flags = c.flags;
    const AboutLines lines = FormatAboutLines(figures);
    EXPECT_EQ(lines.mode, c.mode);
    EXPECT_EQ(lines.coprocessor, c.coprocessor);
  }
}

TEST(FormatAboutLines, FreeMemoryInGroupedKilobytes) {
  struct Case {
    std::uint64_t bytes;
    const char* line;
  };
  // Bytes are rounded to the nearest KB: 12,345,678 / 1024 is 12,056.3, 512 rounds up to 1 and 511
  // down to 0. A count of 0 prints no digit at all, just the blank before KB.
  const Case cases[] = {
      {12'345'678, "メモリ            ：12,056 KB 使用可能"},
      {511, "メモリ            ： KB 使用可能"},
      {0, "メモリ            ： KB 使用可能"},
      {512, "メモリ            ：1 KB 使用可能"},
      {1023 * 1024, "メモリ            ：1,023 KB 使用可能"},
      // Beyond 32 bits: nothing wraps or reads negative.
      {0x80000000ull, "メモリ            ：2,097,152 KB 使用可能"},
      {16ull << 30, "メモリ            ：16,777,216 KB 使用可能"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SystemFigures figures;
    figures.free_bytes = c.bytes;
    EXPECT_EQ(FormatAboutLines(figures).memory, c.line);
  }
}

TEST(FormatAboutLines, ResourcesInPlainPercent) {
  SystemFigures figures;
  figures.system_resources = 72;
  figures.gdi_resources = 85;
  figures.user_resources = 72;
  AboutLines lines = FormatAboutLines(figures);
  EXPECT_EQ(lines.system_resources, "システム  リソース：72% 使用可能");
  EXPECT_EQ(lines.gdi_user_resources, "(GDI：85% , USER：72%)");

  // Unlike the memory line, a percentage of 0 does print its digit.
  figures.system_resources = 5;
  figures.gdi_resources = 100;
  figures.user_resources = 0;
  lines = FormatAboutLines(figures);
  EXPECT_EQ(lines.system_resources, "システム  リソース：5% 使用可能");
  EXPECT_EQ(lines.gdi_user_resources, "(GDI：100% , USER：0%)");
}

}  // namespace
}  // namespace mirn
