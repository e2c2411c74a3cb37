// The older binary workbook (.xls) as a source of the batch command: formula
// results written, what cannot be read said with exit 1, a hostile file
// refused with nothing written.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "core/sheets/workbook.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/xls_files.h"

namespace mirn {
namespace {

using namespace mirn::testing;  // the record makers

TEST(XlsSource, FormulaResultsAreWrittenAndWhatCannotBeReadIsSaid) {
  // Its messages are matched in Japanese, the windows' words, and in English.
  std::optional<testing::ScopedLocale> japanese(testing::kJapaneseLocale);
  const std::string cells =
      LabelCell(0, 0, "氏名") + LabelCell(0, 1, "郵便番号") + FormulaCell(1, 0, MarkedResult(0)) +
      Biff(0x0207, XlString("山田 太郎")) + FormulaCell(1, 1, MarkedResult(0)) +
      Biff(0x0207, XlString("0590497")) + FormulaCell(2, 0, MarkedResult(0)) +
      FormulaCell(2, 1, NumberResult(42));
  ScratchDir dir;
  const std::string source = dir.Write("book.xls", XlsBytes({{"名簿", cells}}));
  const std::string dest = dir.File("out.mrs");
  const CommandRun run = RunCommand({source, dest});
  EXPECT_EQ(run.status, kExitWarnings);
  EXPECT_EQ(ReadBytes(dest),
            Sjis("\"氏名\",\"郵便番号\"\r\n\"山田 太郎\",\"0590497\"\r\n\"\",\"42\"\r\n"));
  EXPECT_NE(run.err.find("mirn-convert: " + source +
                         ": 警告:   シート「名簿」 3 行 A 列: "
                         "セルの値を読めないため空にしました\n"),
            std::string::npos)
      << run.err;
  const CommandRun check = RunCommand({"--check", source});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("シート「名簿」 3 行 A 列"), std::string::npos) << check.out;
  japanese.reset();
  EXPECT_NE(RunCommand({source, dest}).err.find(
                "mirn-convert: " + source + ": warning:   sheet \"名簿\" row 3 column A: the "
                "cell's value cannot be read and was left empty\n"),
            std::string::npos);
}

// A Workbook stream of 7 KB, in sectors of its own. The crafted kind that once made the library
// read out of bounds: sector chains that turn back or run past the file, a sheet name longer than
// its record. Refused with the reason, the destination untouched.
TEST(XlsSource, HostileFilesWriteNothing) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  std::string many;
  for (std::uint32_t r = 0; r < 400; ++r) many += NumberCell(r, 0, r);
  std::string looped = XlsBytes({{"S", many}});
  const std::uint32_t entry = (ReadLe32(looped, 48) + 1) * 512 + 128;
  const std::uint32_t start = ReadLe32(looped, entry + 116);
  WriteLe32(looped, 512 + 4 * (start + 1), start);
  std::string past = XlsBytes({{"S", many}});
  WriteLe32(past, 512 + 4 * start, 0x00FFFFFF);
  const std::string long_name = CompoundFileBytes(
      {{"Workbook",
        Bof(5) + Biff(0x0085, Le32(0) + std::string("\0\0\xF0\x01", 4) + "ab") + Eof()}});
  for (const std::string& bytes : {looped, past, long_name}) {
    ScratchDir dir;
    const std::string source = dir.Write("book.xls", bytes);
    const std::string dest = dir.Write("out.mrs", "old bytes");
    const CommandRun run = RunCommand({source, dest});
    EXPECT_EQ(run.status, kExitNotWritten);
    EXPECT_EQ(run.err, "mirn-convert: " + source + ": " +
                           WorkbookErrorMessage(WorkbookError::kDamaged) + "\n");
    EXPECT_EQ(ReadBytes(dest), "old bytes");
  }
}

}  // namespace
}  // namespace mirn
