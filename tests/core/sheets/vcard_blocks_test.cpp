// Cards read in blocks against the file read as one block: the records,
// the characters CP932 cannot hold, every note (its card and line numbers),
// the encoding named and the count of cards are the same at any block size
// and any number of threads, on random card files damaged in every way the
// reader knows.
#include "core/sheets/vcard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/text/cp932.h"

namespace mirn {
namespace {

struct Read {
  CardsRead cards;
  TableText table;
};

Read ReadInBlocks(const std::string& file, CardBlocks blocks, bool comma_mode) {
  TableBuilder table(comma_mode);
  Read read;
  read.cards = ReadVcards(file, table, blocks);
  read.table = std::move(table).Finish();
  return read;
}

void ExpectSame(const Read& whole, const Read& blocks) {
  EXPECT_EQ(std::string(blocks.table.bytes.data(), blocks.table.bytes.size()),
            std::string(whole.table.bytes.data(), whole.table.bytes.size()));
  EXPECT_EQ(blocks.table.rows, whole.table.rows);
  EXPECT_EQ(blocks.table.columns, whole.table.columns);
  EXPECT_EQ(blocks.table.unmapped_count, whole.table.unmapped_count);
  EXPECT_EQ(blocks.table.first_unmapped, whole.table.first_unmapped);
  EXPECT_EQ(blocks.table.left_out, whole.table.left_out);
  EXPECT_EQ(blocks.table.left_out_count, whole.table.left_out_count);
  EXPECT_EQ(blocks.cards.cards, whole.cards.cards);
  EXPECT_EQ(blocks.cards.encoding, whole.cards.encoding);
  EXPECT_EQ(blocks.cards.encoding_name, whole.cards.encoding_name);
}

// The file read where it lies: `fail_from`, when reached, fails the read.
CardFile FileOf(const std::string& file, std::uint64_t fail_from = UINT64_MAX) {
  CardFile cards;
  cards.begin = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  cards.size = file.size();
  cards.read = [&file, fail_from](std::uint64_t from, std::uint64_t to, std::string* onto) {
    if (to > fail_from) return false;
    onto->append(file, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return true;
  };
  return cards;
}

Read ReadFileInBlocks(const std::string& file, CardBlocks blocks, bool comma_mode) {
  TableBuilder table(comma_mode);
  Read read;
  const std::optional<CardsRead> cards = ReadVcardFile(FileOf(file), table, blocks);
  EXPECT_TRUE(cards.has_value());
  if (cards) read.cards = *cards;
  read.table = std::move(table).Finish();
  return read;
}

constexpr CardBlocks kWhole = {std::numeric_limits<std::size_t>::max(), 1};
constexpr std::size_t kBlockSizes[] = {1, 5, 64, 700, 1 << 14};

// Reads `file` whole and at every block size on one thread and on four;
// returns the most blocks a reading was cut into.
std::size_t ExpectSameAtEveryBlockSize(const std::string& file, bool comma_mode = true) {
  const Read whole = ReadInBlocks(file, kWhole, comma_mode);
  EXPECT_EQ(whole.cards.blocks, 1u);
  std::size_t most = 0;
  for (const std::size_t size : kBlockSizes) {
    for (const std::size_t threads : {1, 4}) {
      SCOPED_TRACE("blocks of " + std::to_string(size) + " on " + std::to_string(threads));
      const Read blocks = ReadInBlocks(file, {size, threads}, comma_mode);
      ExpectSame(whole, blocks);
      most = std::max(most, blocks.cards.blocks);
      if (!file.starts_with("\xFF\xFE") && !file.starts_with("\xFE\xFF")) {
        SCOPED_TRACE("read from the file");
        ExpectSame(whole, ReadFileInBlocks(file, {size, threads}, comma_mode));
      }
    }
  }
  return most;
}

// A random card file: cards of 2.1, 3.0 and 4.0 properties in random
// charsets and transfer encodings, folded and soft-broken lines, agents'
// cards, photos, and the damage the reader names: cards without their END,
// ENDs without their card, lines outside the cards or without a ":", NULs,
// bytes of no character, characters CP932 lacks, a byte-order mark before a
// card, mixed line ends.
std::string RandomCards(std::mt19937& random) {
  const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
  const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return from[random() % from.size()];
  };
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  const std::string end = pick(ends);
  const auto eol = [&] { return chance(5) ? pick(ends) : end; };
  const std::vector<std::string> begins = {"BEGIN:VCARD", "begin:vcard", "BEGIN:VCARD  ",
                                           "Begin:VCard"};
  const std::vector<std::string> card_ends = {"END:VCARD", "end:vcard", "END:VCARD\t"};
  const std::vector<std::string> properties = {
      "N:佐藤;太郎;;;", "FN:佐藤 太郎", "N;CHARSET=SHIFT_JIS:\x8d\xb2\x93\xa1;\x91\xbe\x98\x59",
      "SOUND;X-IRMC-N;CHARSET=SHIFT_JIS:\xbd\xbd\xde\xb7;\xca\xc5\xba",
      "X-PHONETIC-LAST-NAME:さとう", "SORT-STRING:さとう", "N;SORT-AS=\"さとう,たろう\":佐藤;太郎",
      "TEL;CELL:090-1111-2222", "TEL;HOME:03-1234-5678", "TEL:tel:+81-3-0000", "TEL;FAX:06",
      "TEL;type=WORK;type=pref:03-9", "EMAIL;PREF:a@example.jp", "EMAIL;INTERNET:b@example.jp",
      "item1.ADR;type=HOME:;;表町1-2;岡山市;岡山県;700-0001;日本",
      "ADR;WORK;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;=95=5C=92=AC;;;;",
      "ADR:;;丸の内;千代田区;東京都;100-0005;", "ORG:山田商事;営業部;一課", "TITLE:課長",
      "BDAY:19800105", "BDAY:--0105", "NOTE:1行目\\n2行目\\, カンマ\\; セミコロン",
      "NOTE;ENCODING=QUOTED-PRINTABLE:=E8=A1=A8=", "NOTE;ENCODING=b:6KGo", "NOTE;ENCODING=b:!!",
      "NOTE:\x1b$BI=\x1b(B", "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:1=B12",
      "NOTE;CHARSET=X-NONE:a", "NOTE;CHARSET=UTF-16LE;ENCODING=b:aAA=", "NOTE:😀 絵文字",
      "NOTE:nul\x01\x7f", std::string("NOTE:a\0b", 8), "NOTE:\x81\x40\xff", "NOTE:\xe8\xa1",
      "X-CUSTOM;TYPE=\"a:b;c\":x", "VERSION:3.0", "no colon here", " ", "AGENT:", "AGENT:x",
      "AGENT:BEGIN:VCARD", "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ", "LOGO;BASE64:AAAA",
      "SOUND;BASE64:AAAA"};
  std::string file;
  if (chance(10)) file += "\xEF\xBB\xBF";
  const unsigned cards = 1 + random() % 40;
  for (unsigned n = 0; n < cards; ++n) {
    if (chance(5)) file += "stray line" + eol();
    if (chance(5)) file += eol();
    if (chance(3)) file += "\xEF\xBB\xBF";
    file += pick(begins) + eol();
    const unsigned lines = random() % 9;
    for (unsigned l = 0; l < lines; ++l) {
      std::string line = pick(properties);
      if (chance(10) && line.size() > 6) {
        // Folded, or (in quoted-printable) soft-broken.
        const std::size_t at = 5 + random() % (line.size() - 5);
        const bool soft = line.find("QUOTED-PRINTABLE") != std::string::npos && chance(50);
        line.insert(at, soft ? "=" + eol() : eol() + (chance(50) ? " " : "\t"));
      }
      file += line + eol();
      if (line == "AGENT:" && chance(70)) {
        file += "BEGIN:VCARD" + eol() + "FN:agent" + eol();
        if (chance(80)) file += "END:VCARD" + eol();
      }
      if (line.starts_with("PHOTO") && chance(50)) file += "AAAABBBB" + eol() + eol();
    }
    if (!chance(8)) file += pick(card_ends) + eol();
    if (chance(3)) file += pick(card_ends) + eol();
  }
  if (chance(20)) file.resize(file.size() - random() % std::min<std::size_t>(file.size(), 12));
  return file;
}

TEST(VcardBlocks, RandomFilesReadAsTheWholeFileReads) {
  std::mt19937 random(20270105);
  std::size_t cut = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string file = RandomCards(random);
    SCOPED_TRACE("round " + std::to_string(round));
    if (ExpectSameAtEveryBlockSize(file, round % 2 == 0) > 1) ++cut;
    if (testing::Test::HasFailure()) break;
  }
  // Most files are cut into blocks, or the test would show nothing.
  EXPECT_GT(cut, 200u);
}

// The places where a block's end or start depends on what came before it.
TEST(VcardBlocks, CardsAcrossTheCutsReadAsTheWholeFileReads) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"an agent's card of 2.1, then another card",
       "BEGIN:VCARD\r\nFN:a\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:agent\r\nEND:VCARD\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"},
      {"an agent's card without its END: the card has none either",
       "BEGIN:VCARD\r\nFN:a\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:agent\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:c\r\nEND:VCARD\r\n"},
      {"an agent given as a value",
       "BEGIN:VCARD\r\nAGENT:BEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"},
      {"a soft break before the END",
       "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=E8=A1=A8=\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"},
      {"lines outside the cards between them",
       "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nstray\r\n\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"
       "END:VCARD\r\nBEGIN:VCARD\r\nFN:c\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:d\r\n"},
      {"a card's damage noted after the cuts",
       "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nno colon\r\nNOTE:\x81\x40\xff\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:d\r\n"},
      {"a byte-order mark before each card of files joined",
       "\xEF\xBB\xBF" "BEGIN:VCARD\nFN:表\nEND:VCARD\n\xEF\xBB\xBF" "BEGIN:VCARD\nFN:b\nEND:VCARD\n"
       "BEGIN:VCARD\nFN:c\nEND:VCARD\n"},
      {"line ends of every kind",
       "BEGIN:VCARD\rFN:a\rEND:VCARD\rBEGIN:VCARD\nFN:b\nEND:VCARD\n\rBEGIN:VCARD\r\n"
       "FN:c\r\nEND:VCARD\n\nBEGIN:VCARD\nFN:d\nEND:VCARD"},
      {"a folded END is no END",
       "BEGIN:VCARD\r\nNOTE:x\r\n END:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nFN:c\r\nEND:VCARD\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAtEveryBlockSize(c.file);
  }
}

// A read that fails anywhere in a file read where it lies gives nothing.
TEST(VcardBlocks, AFileThatCannotBeReadGivesNothing) {
  std::string file;
  for (int n = 0; n < 200; ++n) file += "BEGIN:VCARD\r\nFN:表 " + std::to_string(n) + "\r\nEND:VCARD\r\n";
  for (const std::uint64_t fail_from : {std::uint64_t{0}, std::uint64_t{700}, std::uint64_t{file.size() - 1}}) {
    SCOPED_TRACE(fail_from);
    for (const std::size_t threads : {1, 4}) {
      TableBuilder table(true);
      EXPECT_FALSE(ReadVcardFile(FileOf(file, fail_from), table, {64, threads}).has_value());
    }
  }
}

// A UTF-16 file is read as its UTF-8 text, in blocks alike.
TEST(VcardBlocks, Utf16FilesReadAsTheWholeFileReads) {
  std::string utf8;
  for (int n = 0; n < 20; ++n) {
    utf8 += "BEGIN:VCARD\r\nFN:表 " + std::to_string(n) + "\r\n";
    if (n % 3 != 0) utf8 += "END:VCARD\r\n";
  }
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, &i).value_or(U'?');
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  EXPECT_GT(ExpectSameAtEveryBlockSize(utf16), 1u);
}

// The rows the card reader sets at once are the rows of their cells set in
// turn: the fields between, the rows skipped, the widest row, one column.
TEST(TableBuilderRows, ARowSetAtOnceIsItsCellsSetInTurn) {
  using Cells = std::vector<std::pair<std::size_t, std::string>>;  // column, text
  const struct {
    const char* name;
    std::vector<std::pair<std::size_t, Cells>> rows;
  } cases[] = {
      {"rows of cells with gaps", {{0, {{0, "a"}, {2, "c"}}}, {1, {{1, "\x95\x5c"}}}, {4, {{5, "f"}}}}},
      {"an empty row between", {{1, {{0, "a"}}}, {2, {}}, {3, {{3, "d"}}}}},
      {"one column", {{0, {{0, "a"}}}, {2, {{0, "b\",c"}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool comma_mode : {true, false}) {
      TableBuilder by_cells(comma_mode), by_rows(comma_mode);
      for (const auto& [row, cells] : c.rows) {
        std::string fields;
        std::size_t width = 0;
        for (const auto& [column, text] : cells) {
          by_cells.SetCell(row, column, text, CellText::kCp932);
          for (; width < column; ++width) fields += width > 0 ? "\t" : "";
          fields += (width > 0 ? "\t" : "") + text;
          width = column + 1;
        }
        by_rows.SetRow(row, fields, width);
      }
      const TableText cells = std::move(by_cells).Finish();
      const TableText rows = std::move(by_rows).Finish();
      EXPECT_EQ(std::string(rows.bytes.data(), rows.bytes.size()),
                std::string(cells.bytes.data(), cells.bytes.size()));
      EXPECT_EQ(rows.rows, cells.rows);
      EXPECT_EQ(rows.columns, cells.columns);
    }
  }
}

}  // namespace
}  // namespace mirn
