// mirn-convert --to and --names: the destination kinds beside the design's
// layout, the same bytes whether the source is converted straight from its
// file or read whole, and what a kind cannot hold told as a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/message_locale.h"

namespace mirn {
namespace {

using testing::CommandRun;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Sjis;

// Converts one small CP932 address list to each destination kind and compares the exit status,
// messages and bytes. Its two records are chosen for their differences: the first has a space
// between the names, a seven-digit postal code and a quoted comma, while the second has an
// unspaced name and a four-digit code, which the vCard kinds warn about. The tests cover the kinds
// themselves, refused option values, the report of --check, and a stored format that carries its
// own kind.
const std::string kSource = Sjis("山田 太郎,154-0001,\"東京, 世田谷\"\r\n鈴木花子,1234,大阪\r\n");

TEST(DestKindOptions, EachKindFromTheItemNames) {
  // Its messages are matched in Japanese, the windows' words.
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);
  // A status of 1 means here that the file was written and something in it was warned about, so
  // the output is compared in those cases too.
  struct Case {
    std::vector<std::string> options;
    std::string expected;
    int status;
    std::string err;
  };
  // SRC stands for the source path, filled in per run. Both warnings point to record 2: its name
  // is item 1 and its postal code item 2, counted from 1.
  const std::string warnings =
      "mirn-convert: SRC: 警告: 姓と名の間に空白がない氏名 (vCard の N は姓だけになります): 1 件"
      "（最初は 2 件目の 1 番目の項目）\n"
      "mirn-convert: SRC: 警告: 7 桁でない郵便番号 (vCard にはこのまま書きます): 1 件（最初は 2 "
      "件目の 2 番目の項目）\n";
  // Item names decide where a value goes in a card. An item left without a name is called by its
  // number: the blank between two commas becomes 項目02, and with two names for three fields the
  // last becomes 項目03, which vcard21 puts into a NOTE. In csv-utf8 the names form a heading line
  // after the byte order mark, while mrs writes no names.
  const Case cases[] = {
      {{}, Sjis("\"山田 太郎\",\"154-0001\",\"東京, 世田谷\"\r\n\"鈴木花子\",\"1234\",\"大阪\"\r\n"), 0,
       ""},
      {{"--to", "mrs", "--names", "氏名,〒,住所１"},
       Sjis("\"山田 太郎\",\"154-0001\",\"東京, 世田谷\"\r\n\"鈴木花子\",\"1234\",\"大阪\"\r\n"), 0,
       ""},
      {{"--to", "csv-utf8", "--names", "氏名,,住所１"},
       "\xEF\xBB\xBF\"氏名\",\"項目02\",\"住所１\"\r\n\"山田 太郎\",\"154-0001\",\"東京, 世田谷\"\r\n"
       "\"鈴木花子\",\"1234\",\"大阪\"\r\n",
       0, ""},
      {{"--to", "vcard", "--names", "氏名,〒,住所１"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
       "ADR;TYPE=HOME:;;東京\\, 世田谷;;;154-0001;\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:鈴木花子\r\nN:鈴木花子;;;;\r\n"
       "ADR;TYPE=HOME:;;大阪;;;1234;\r\nEND:VCARD\r\n",
       1, warnings},
      {{"--to", "vcard21", "--names", "氏名,〒"},
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "FN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63=20=91=BE=98=59\r\n"
       "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63;=91=BE=98=59;;;\r\n"
       "ADR;HOME:;;;;;154-0001;\r\n"
       // 項目03: 東京, 世田谷, folded by quoted-printable's soft break
       "NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8D=80=96=DA03:=20=93=8C=\r\n"
       "=8B=9E\\,=20=90=A2=93=63=92=4A\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "FN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=97=E9=96=D8=89=D4=8E=71\r\n"
       "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=97=E9=96=D8=89=D4=8E=71;;;;\r\n"
       "ADR;HOME:;;;;;1234;\r\n"
       "NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8D=80=96=DA03:=20=91=E5=\r\n=8D=E3\r\n"
       "END:VCARD\r\n",
       1, warnings},
  };
  for (const Case& c : cases) {
    // Converted straight from the file (--columns) and read whole (no --columns).
    for (const bool columns : {false, true}) {
      // options[1] is the value after --to, so a case that has options must begin with --to and
      // its kind.
      SCOPED_TRACE((c.options.empty() ? std::string("default") : c.options[1]) +
                   (columns ? " with --columns" : ""));
      ScratchDir dir;
      std::vector<std::string> args = c.options;
      // The list takes the three fields in their own order, so it changes the path through the
      // converter but not the expected bytes.
      if (columns) args.insert(args.end(), {"--columns", "1,2,3"});
      const std::string source = dir.Write("in.csv", kSource);
      args.push_back(source);
      args.push_back(dir.File("out"));
      const CommandRun run = RunCommand(args);
      EXPECT_EQ(run.status, c.status) << run.err;
      std::string err = c.err;
      // Repeats until no SRC is left, because the expected text names the source once per warning.
      for (std::size_t at; (at = err.find("SRC")) != std::string::npos;) err.replace(at, 3, source);
      EXPECT_EQ(run.err, err);
      EXPECT_EQ(ReadBytes(dir.File("out")), c.expected);
    }
  }
}

// The length limit counts CP932 bytes, not characters: 住所123456X has nine characters but 2 × 2 + 7
// = 11 bytes. The number of names is held against the items to be written, which are the three
// fields of the source or the entries of --columns.
TEST(DestKindOptions, WrongValuesWriteNothing) {
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {{"--to", "vcf"}, "mirn-convert: --to: \"vcf\" is not mrs, vcard, vcard21 or csv-utf8\n"},
      {{"--to"}, "mirn-convert: --to needs a value\n"},
      {{"--names", "12345678901"}, "mirn-convert: --names: longer than 10 bytes of CP932: 12345678901\n"},
      {{"--names", "住所123456X"}, "mirn-convert: --names: longer than 10 bytes of CP932: 住所123456X\n"},
      {{"--names", "😀"}, "mirn-convert: --names: not a name CP932 can hold: 😀\n"},
      {{"--names", "a,b,c,d"}, "mirn-convert: --names: 4 names for 3 items\n"},
      {{"--columns", "1", "--names", "a,b"}, "mirn-convert: --names: 2 names for 1 items\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    ScratchDir dir;
    std::vector<std::string> args = c.options;
    // A lone --to has to stay the last argument; with the paths appended, the source path would be
    // taken as its value.
    if (c.options.size() > 1) {
      args.push_back(dir.Write("in.csv", kSource));
      args.push_back(dir.File("out"));
    }
    const CommandRun run = RunCommand(args);
    EXPECT_EQ(run.status, 2);
    // The whole message is compared, so each wrong value must give one reason and then the pointer
    // to the help.
    EXPECT_EQ(run.err, c.err + "see mirn-convert --help\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
  }
}

TEST(DestKindOptions, TheCheckTellsWhatAKindCannotHold) {
  const testing::ScopedLocale japanese(testing::kJapaneseLocale);  // the report in Japanese
  ScratchDir dir;
  // --check takes the source alone, and its findings go to stdout rather than stderr. Status 1
  // tells that there were some.
  const CommandRun run =
      RunCommand({"--check", "--to", "vcard", "--names", "氏名,〒", dir.Write("in.csv", kSource)});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("姓と名の間に空白がない氏名 (vCard の N は姓だけになります): 1\n"
                         "  2 件目 1 番目の項目\n"
                         "7 桁でない郵便番号 (vCard にはこのまま書きます): 1\n"
                         "  2 件目 2 番目の項目\n"),
            std::string::npos)
      << run.out;
  // The same names and records without --to give status 0, so the findings above belong to the
  // vCard kind. This reads the in.csv written for the first run.
  const CommandRun mrs = RunCommand({"--check", "--names", "氏名,〒", dir.File("in.csv")});
  EXPECT_EQ(mrs.status, 0) << mrs.out;
}

TEST(DestKindOptions, AFormatWritesTheKindItKeepsUnlessToSaysAnother) {
  ScratchDir dir;
  const std::string name = Sjis("氏名");
  // The kind is kept in a section of its own, under the same key number as the items and beside
  // the format's name. In the item, 氏名 takes four bytes, so six spaces fill it to ten before the
  // column 01.
  const std::string settings = dir.Write(
      "Mirn.ini", "[Mirn]\r\ntitles=0406" "00" + Sjis("電話") + "\r\n00=" + name +
                      "      01\r\n[Mirn.Kinds]\r\n00=" + Sjis("電話") + ";csv-utf8\r\n");
  const std::string source = dir.Write("in.csv", kSource);
  const CommandRun kept =
      RunCommand({"--format", "電話", "--settings", settings, source, dir.File("kept")});
  EXPECT_EQ(kept.status, 0) << kept.err;
  // The byte order mark and the heading line show that the stored kind was used, though the
  // command line had no --to.
  EXPECT_EQ(ReadBytes(dir.File("kept")),
            "\xEF\xBB\xBF\"氏名\"\r\n\"山田 太郎\"\r\n\"鈴木花子\"\r\n");
  // A kind the command line did not name is said where it acts.
  EXPECT_NE(kept.err.find("the format \"電話\" keeps the kind csv-utf8"), std::string::npos)
      << kept.err;
  // --to on the command line wins over the stored kind: the output is plain CP932 without a
  // heading.
  const CommandRun mrs = RunCommand(
      {"--format", "電話", "--settings", settings, "--to", "mrs", source, dir.File("mrs")});
  EXPECT_EQ(mrs.status, 0) << mrs.err;
  EXPECT_EQ(ReadBytes(dir.File("mrs")), Sjis("\"山田 太郎\"\r\n\"鈴木花子\"\r\n"));
  // The note about the kept kind must be gone too, as that kind had no effect on this run.
  EXPECT_EQ(mrs.err.find("keeps the kind"), std::string::npos) << mrs.err;
}

}  // namespace
}  // namespace mirn
