// Contact cards against their limit line: makes N cards as a phone of today
// writes them (vCard 3.0, UTF-8, folded notes, two numbers and addresses),
// or as an older Japanese phone did (2.1, Shift-JIS, quoted-printable), and
// times reading them into records beside a bare read of the same file, as
// medians of rounds. Prints the figures; asserts nothing.
//
//   build/bench/card_bench [--cards N] [--sjis] [--threads T] [--rounds R] DIR
//   (default 200000 cards, every usable core)
//
// With --make-only the file is written (DIR/cards.vcf, or cards_sjis.vcf)
// and nothing is timed, for benches run on the file (bench/run-limits).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/sheets/vcard.h"
#include "core/text/cp932.h"

namespace {

std::string Cp932(const std::string& utf8) { return mirn::Cp932FromUtf8(utf8).value_or("?"); }

std::string QuotedPrintable(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += '=';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = mirn::bench::TakeRounds(argc, argv, 5);
  std::size_t cards = 200000;
  bool sjis = false;
  bool make_only = false;
  mirn::CardBlocks blocks;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cards" && i + 1 < argc) {
      cards = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--threads" && i + 1 < argc) {
      blocks.threads = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--sjis") {
      sjis = true;
    } else if (arg == "--make-only") {
      make_only = true;
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: card_bench [--cards N] [--sjis] [--threads T] [--rounds R] DIR\n");
    return 2;
  }
  std::filesystem::create_directories(dir);
  const std::vector<std::string> surnames = {"佐藤", "鈴木", "高橋", "能登", "十河", "長谷川"};
  const std::vector<std::string> given = {"太郎", "花子", "さくら", "誠", "真由美"};
  const std::vector<std::string> places = {"千代田区;東京都", "大阪市北区;大阪府", "倉敷市;岡山県"};
  mirn::bench::Draws draws;
  const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return draws.Pick(from);
  };
  const auto digits = [&](unsigned count) { return draws.Digits(count); };
  std::string file;
  for (std::size_t n = 0; n < cards; ++n) {
    const std::string family = pick(surnames), name = pick(given);
    const std::string street = "表町" + digits(1) + "-" + digits(2);
    const std::string postal = digits(3) + "-" + digits(4);
    if (sjis) {
      file += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:" + Cp932(family + ";" + name) +
              "\r\nSOUND;X-IRMC-N;CHARSET=SHIFT_JIS:" + Cp932("ｽｽﾞｷ;ﾊﾅｺ") +
              ";;;\r\nTEL;CELL:090" + digits(8) + "\r\nTEL;HOME:03" + digits(8) +
              "\r\nEMAIL;INTERNET;PREF:u" + digits(6) + "@example.ne.jp" +
              "\r\nADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;" +
              QuotedPrintable(Cp932(street + ";" + pick(places))) + ";" + postal +
              ";\r\nBDAY:19850315\r\nEND:VCARD\r\n";
    } else {
      file += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:" +
              family + ";" + name + ";;;\r\nFN:" + family + " " + name +
              "\r\nX-PHONETIC-LAST-NAME:やまだ\r\nORG:山田商事株式会社;営業部;\r\n"
              "EMAIL;type=INTERNET;type=WORK;type=pref:u" + digits(6) + "@example.jp\r\n"
              "TEL;type=CELL;type=VOICE;type=pref:090-" + digits(4) + "-" + digits(4) +
              "\r\nTEL;type=CELL;type=VOICE:080-" + digits(4) + "-" + digits(4) +
              "\r\nTEL;type=HOME;type=VOICE:03-" + digits(4) + "-" + digits(4) +
              "\r\nitem1.ADR;type=HOME:;;" + street + ";" + pick(places) + ";" + postal +
              ";日本\r\nitem2.ADR;type=WORK:;;丸の内1-1-1;千代田区;東京都;100-0005;日本\r\n"
              "NOTE:1行目\\n2行目\\, カンマ; これはメモで、エクスポートが折り返します。これは\r\n"
              " メモの続きです。\r\nBDAY:1980-01-05\r\nEND:VCARD\r\n";
    }
  }
  const std::string path = dir + (sjis ? "/cards_sjis.vcf" : "/cards.vcf");
  std::ofstream(path, std::ios::binary) << file;
  if (make_only) {
    std::printf("%s %zu bytes, %zu cards\n", path.c_str(), file.size(), cards);
    return 0;
  }

  std::vector<double> reads, loads, copies;
  std::size_t records = 0, bytes_out = 0, notes = 0;
  for (int r = 0; r < rounds; ++r) {
    copies.push_back(mirn::bench::TimeBareRead(path));
    const auto start = mirn::bench::Clock::now();
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) return 1;
    std::fclose(in);
    loads.push_back(mirn::bench::Since(start));
    mirn::TableBuilder table(true);
    table.Reserve(bytes.size());
    mirn::ReadVcards(bytes, table, blocks);
    const mirn::TableText text = std::move(table).Finish();
    reads.push_back(mirn::bench::Since(start));
    records = text.rows;
    bytes_out = text.bytes.size();
    notes = text.left_out_count;
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const double read = mirn::bench::Median(reads), copy = mirn::bench::Median(copies);
  const double load = mirn::bench::Median(loads);
  std::printf("cards %zu (%s), file %.1f MB, records %zu, records' bytes %.1f MB, notes %zu\n",
              cards, sjis ? "2.1 Shift-JIS" : "3.0 UTF-8", file.size() / 1e6, records - 1,
              bytes_out / 1e6, notes);
  std::printf("read into records %.3f s (%.0f MB/s), bare read %.3f s: %.1f x; peak %ld MiB\n",
              read, file.size() / 1e6 / read, copy, read / copy, usage.ru_maxrss / 1024);
  // The file read into memory is part of the reading above; the cards'
  // own part is what comes after it.
  std::printf("of which the file read into memory %.3f s (%.1f x the bare read), the cards %.3f s\n",
              load, load / copy, read - load);
  return 0;
}
