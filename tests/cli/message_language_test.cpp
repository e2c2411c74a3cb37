// Every message of the batch command in one language: the command lines
// that fail or warn, run through the program itself under the C locale and a
// Japanese one, each line of standard error checked for words of the other
// language.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/japanese_text.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sjis.h"
#include "tests/support/workbook_files.h"
#include "tests/support/xls_files.h"

namespace mirn {
namespace {

using testing::HasJapanese;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::Sjis;

struct Case {
  const char* args;               // after the program's name, run in the scratch folder
  const char* redirect = "";      // of standard output
  bool report = false;            // standard output is a report (--help, --check), checked too
};

// Failures of the command line, of the files, of the destination, and the
// warnings and notes of a conversion (a note alone ends with status 0). Standard input is u8.csv.
const Case kCases[] = {
    {""},
    {"--bogus a b"},
    {"--columns"},
    {"--columns 1,x a b"},
    {"--columns 1:bogus a b"},
    {"--to vcf a b"},
    {"--names 12345678901 a b"},
    {"--join-sep x a b"},
    {"--columns 1 --join-sep '' a b --join-sep"},
    {"--rules x a b"},
    {"--encoding x a b"},
    {"--sheet"},
    {"--list-formats a"},
    {"--list-columns --format x a"},
    {"--format x --columns 1 a b"},
    {"--settings f a b"},
    {"--check a b"},
    {"--list-sheets"},
    {"--names a,b,c,d --columns 1 short.csv out.mrs"},
    {"missing.csv out.mrs"},
    {"folder out.mrs"},
    {"short.csv short.csv"},
    {"short.csv Mirn.ini --format x --settings Mirn.ini"},
    {"--format x --settings Mirn.ini short.csv out.mrs"},
    {"--list-formats --settings nothere.ini"},
    {"--list-formats --settings folder"},
    {"--columns 3 short.csv out.mrs"},
    {"--progress --columns 3 short.csv out.mrs"},
    {"odd.csv out.mrs"},
    {"u8.csv out.mrs"},
    {"- out.mrs"},
    {"--tab tabbed.csv out.mrs --rules sheet --encoding utf-8"},
    {"--join-quoted-lines joined.csv out.mrs"},
    {"wide.csv out.mrs"},
    {"--sheet 1 short.csv out.mrs"},
    {"--list-sheets short.csv"},
    {"--list-sheets missing.csv"},
    {"bad.xlsx out.mrs"},
    {"--to vcard --header names.csv out.vcf"},
    {"--header --columns 氏名,x names.csv out.mrs"},
    {"short.csv nodir/out.mrs"},
    {"short.csv /dev/full"},
    {"short.csv -", ">/dev/full"},
    // What the readers of damaged workbooks and cards left out, in a
    // conversion and in the check.
    {"damaged.xlsx out.mrs"},
    {"damaged.xls out.mrs"},
    {"damaged.vcf out.mrs"},
    {"--check damaged.xlsx", "", true},
    {"--check damaged.xls", "", true},
    {"--check damaged.vcf", "", true},
    {"--check cards21.vcf", "", true},
    // The reports on standard output.
    {"--help", "", true},
    {"--check --columns 1,3 odd.csv", "", true},
    {"--check u8.csv", "", true},
    {"--check --tab tabbed.csv", "", true},
    {"--check wide.csv", "", true},
    {"--check --to vcard --header names.csv", "", true},
    {"--list-columns missing.csv"},
};

// The fixtures' names and the values of their records that the messages
// repeat: neither language's words.
const char* const kNames[] = {"short.csv", "odd.csv",    "u8.csv",     "wide.csv",  "bad.xlsx",
                              "names.csv", "tabbed.csv", "joined.csv", "Mirn.ini",
                              "nothere.ini", "missing.csv", "folder", "nodir/out.mrs", "out.mrs",
                              "out.vcf",   "/dev/full",  "氏名",       "〒",        "名前",
                              "damaged.xlsx", "damaged.xls", "damaged.vcf", "cards21.vcf", "名簿", "山田",
                              // the design's item names and the dash forms --help names
                              "ﾌﾘｶﾞﾅ", "敬称", "住所１", "住所２", "会社名", "部署名", "役職名",
                              "分類", "備考１", "備考２", "更新日", "項目01", "項目02", "ー"};

// Words a Japanese line may hold besides option names, file names and the
// program's name: the placeholders of the synopsis, the values of options,
// the names of encodings, rules, kinds and standards.
const std::set<std::string> kWordsOfJapanese = {
    "SOURCE", "DEST", "STEP", "JIS",  "CP", "UTF",    "BOM",    "RFC",   "TAB",    "NUL",
    "Mirn",   "vCard", "N",   "U",    "C",  "xlsx",   "ods",    "xls",   "mrs",    "vcard",
    "csv",    "trim",  "kana", "narrow", "postal", "phone", "mirn", "sheet", "auto", "cp",
    "utf",    "le",    "be",  "x",    "bogus", "vcf", "FEFF",
    // The placeholders of --help, the standards and programs it names, the
    // properties of a card and the names of the design's items.
    "NAME", "LIST", "FILE", "ENC", "TEXT", "RULES", "KIND", "CSV", "Excel", "OpenDocument",
    "quoted", "printable", "base", "BEGIN", "VCARD", "END", "XFD", "FN", "ADR", "ORG", "TEL",
    "NOTE", "TITLE", "CATEGORIES", "REV", "Tel", "Fax", "CR", "LF", "FIFO", "ISO", "ja", "LC",
    "ALL", "MESSAGES", "LANG", "Shift"};

std::string Erased(std::string line, const std::string& what) {
  for (std::size_t at = line.find(what); at != std::string::npos; at = line.find(what, at)) {
    line.erase(at, what.size());
  }
  return line;
}

// The line with the names and values of the fixtures taken out.
std::string WithoutNames(std::string line) {
  for (const char* name : kNames) line = Erased(line, name);
  return line;
}

// The English words of a Japanese line that none of the above explains;
// a value in double quotes is the user's.
std::vector<std::string> StrayEnglishWords(const std::string& line) {
  static const std::regex kOptions(
      "--?[a-z0-9][a-z0-9-]*|mirn-convert|U\\+[0-9A-F]+|\"[^\"]*\"|"
      // a value of the source in Japanese quotes, a path, a file's ending,
      // a variable, a column's letters, a cell's reference
      "「[^」]*」|/[A-Za-z0-9/._~-]+|\\.[a-z]+|\\$[A-Z_]+|[A-Z]{1,3} 列|[A-Z]+[0-9]+");
  static const std::regex kWord("[A-Za-z]+");
  const std::string rest = std::regex_replace(WithoutNames(line), kOptions, " ");
  std::vector<std::string> stray;
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), kWord); it != std::sregex_iterator();
       ++it) {
    if (!kWordsOfJapanese.contains(it->str())) stray.push_back(it->str());
  }
  return stray;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Progress redraws its line: each drawing is a line of its own.
  for (std::string line; std::getline(in, line);) {
    std::istringstream drawn(line);
    for (std::string part; std::getline(drawn, part, '\r');) {
      if (!part.empty()) lines.push_back(part);
    }
  }
  return lines;
}

class MessageLanguage : public ::testing::Test {
 protected:
  MessageLanguage() {
    dir_.Write("short.csv", "a,b,c\r\nd\r\n");
    dir_.Write("odd.csv", "\"a,b\r\nc\r\nd\"e\r\n");
    dir_.Write("u8.csv", "\xEF\xBB\xBF名前,住所\r\n😀,b\r\n");
    dir_.Write("tabbed.csv", "名前\t住所\r\nb\tc\r\n");
    dir_.Write("joined.csv", "\"a\r\nb\",c\r\nd,e\r\n");
    std::string wide;
    for (int i = 1; i <= 120; ++i) wide += std::to_string(i) + (i < 120 ? "," : "\r\n");
    dir_.Write("wide.csv", wide);
    dir_.Write("bad.xlsx", std::string("PK\x03\x04", 4) + "not a workbook");
    dir_.Write("names.csv", Sjis("氏名,〒\r\n山田太郎,12\r\n"));
    dir_.Write("Mirn.ini", "[Mirn]\r\ntitles=x\r\n");
    std::filesystem::create_directory(dir_.path() / "folder");
    // A shared string that is not there, a cell past XFD and one with no
    // reference; a cell past the columns of an .xls; cards without their
    // END, a line outside the cards, one without a colon, an unknown charset.
    dir_.Write("damaged.xlsx",
               testing::XlsxBytes({{"名簿", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                            "<c r=\"B1\" t=\"s\"><v>99999</v></c>"
                                            "<c r=\"XFE1\"><v>7</v></c><c r=\"1A\"><v>7</v></c>"
                                            "</row>"}},
                                  {"氏名"}));
    dir_.Write("damaged.xls", testing::XlsBytes({{"名簿", testing::LabelCell(0, 0, "山田") +
                                                              testing::LabelCell(0, 300, "x")}}));
    dir_.Write("damaged.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田\r\nnocolon\r\nEND:VCARD\r\nstray\r\n"
               "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=X-BOGUS:a\r\n");
    // Values in Shift-JIS, one as quoted-printable: the check names both.
    dir_.Write("cards21.vcf",
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:"
               "=8E=52=93=63\r\nFN;CHARSET=SHIFT_JIS:" + Sjis("山田") + "\r\nEND:VCARD\r\n");
  }

  // Standard error of the case under `locale`, and standard output after it
  // when it is a report.
  std::string Run(const Case& c, const char* locale) {
    const std::string out = c.report ? ">out.txt" : ">/dev/null";
    const std::string command = "cd '" + dir_.path().string() + "' && env LC_ALL= LC_MESSAGES= LANG=" +
                                locale + " '" + MIRN_CONVERT_PATH + "' " + c.args + " <u8.csv " +
                                (*c.redirect ? c.redirect : out) + " 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 2) << command;
    return ReadBytes(dir_.File("err.txt")) + (c.report ? ReadBytes(dir_.File("out.txt")) : "");
  }

  ScratchDir dir_;
};

TEST_F(MessageLanguage, TheCLocaleSaysEverythingInEnglish) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const std::string err = Run(c, "C");
    EXPECT_FALSE(err.empty());
    for (const std::string& line : Lines(err)) {
      EXPECT_FALSE(HasJapanese(WithoutNames(line))) << line;
    }
  }
}

TEST_F(MessageLanguage, AJapaneseLocaleSaysEverythingInJapanese) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const std::string err = Run(c, "ja_JP.UTF-8");
    EXPECT_FALSE(err.empty());
    // And not what the C locale says: every message has its Japanese.
    EXPECT_NE(err, Run(c, "C"));
    for (const std::string& line : Lines(err)) {
      const std::vector<std::string> stray = StrayEnglishWords(line);
      EXPECT_TRUE(stray.empty()) << line << "\n  first stray word: " << (stray.empty() ? "" : stray[0]);
    }
  }
}

// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set.
TEST_F(MessageLanguage, TheFirstLocaleVariableSetDecides) {
  const std::string program = std::string("'") + MIRN_CONVERT_PATH + "' --bogus 2>&1";
  const auto said = [&](const std::string& variables) {
    const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " + variables + " " + program;
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
      ::pclose(pipe);
    }
    return text;
  };
  const std::string english = "mirn-convert: unknown option: --bogus\nsee mirn-convert --help\n";
  const std::string japanese =
      "mirn-convert: --bogus というオプションはありません\n詳しくは mirn-convert --help\n";
  EXPECT_EQ(said(""), english);
  EXPECT_EQ(said("LANG=ja_JP.UTF-8"), japanese);
  EXPECT_EQ(said("LANG=ja_JP.UTF-8 LC_MESSAGES=C"), english);
  EXPECT_EQ(said("LANG=C LC_MESSAGES=ja_JP.UTF-8"), japanese);
  EXPECT_EQ(said("LANG=C LC_MESSAGES=ja_JP.UTF-8 LC_ALL=en_US.UTF-8"), english);
  EXPECT_EQ(said("LANG=C LC_ALL=ja_JP.UTF-8"), japanese);
}

}  // namespace
}  // namespace mirn
