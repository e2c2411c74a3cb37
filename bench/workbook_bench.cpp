// Makes the same address list as a CP932 CSV and as an .xlsx (shared
// strings, as a spreadsheet program writes them), to compare the batch
// command's time and memory on both (/usr/bin/time -v mirn-convert ...),
// and its first 65536 rows (all an .xls holds) as an .xls; with --ods, as
// an .ods too (strings and numbers as a spreadsheet program writes them).
// Prints the sizes, the unpacked XML's among them.
//
//   build/bench/workbook_bench [--rows N] [--ods] DIR   (default 1000000 rows)
//
// The limit line of a workbook's reading is the time zlib takes only to
// inflate its parts, read as the reader reads them (64 KiB pieces through
// libzip, from the file held in memory); the median of R rounds (an .ods:
// its content.xml):
//
//   build/bench/workbook_bench --inflate FILE.xlsx|FILE.ods [--rounds R]
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "core/text/cp932.h"
#include "tests/support/xls_files.h"

namespace {

// Builds the letters from the last to the first. The letters have no zero, so 1 is taken off
// before each division: column 0 gives A, 25 gives Z, and 26 starts as c = 27, gives A, goes on
// with c = 1 and ends as AA.
std::string ColumnName(std::size_t column) {
  std::string name;
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return name;
}

// Escapes the two characters that would start markup inside element text. Quotes pass unchanged,
// so the result does not fit an attribute value.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;"; else if (c == '<') out += "&lt;"; else out += c;
  }
  return out;
}

// Seconds to inflate entry `name` of the archive `bytes`, and its size.
std::pair<double, std::uint64_t> InflateSeconds(const std::string& bytes, const char* name) {
  // The clock starts before the archive is opened, so libzip's reading of the directory counts in
  // the time. Loading the file does not, as the caller already holds its bytes.
  const auto start = std::chrono::steady_clock::now();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads from `bytes` in place, so the string
  // must outlive the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  // A negative time marks a part that was not measured; TimeInflate tests for it.
  if (archive == nullptr) return {-1, 0};
  std::uint64_t inflated = 0;
  if (zip_name_locate(archive, name, 0) < 0) {
    zip_discard(archive);
    return {-1, 0};  // not a part of this kind of workbook
  }
  if (zip_file_t* file = zip_fopen(archive, name, 0)) {
    std::vector<char> piece(64 << 10);
    // Each piece overwrites the one before: the data is only counted, so that no time goes into
    // keeping it.
    for (zip_int64_t n; (n = zip_fread(file, piece.data(), piece.size())) > 0;) {
      inflated += static_cast<std::uint64_t>(n);
    }
    zip_fclose(file);
  }
  zip_discard(archive);
  // Taken after the archive is closed, so the closing is timed as well.
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), inflated};
}

// Loads the file once, then opens the archive anew from memory for each round, so that no round
// profits from what an earlier one set up. `rounds` must be at least 1, since the first time is
// read without asking whether there is one.
int TimeInflate(const std::string& path, int rounds) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return 1;
  // The first two names belong to an .xlsx, the last to an .ods; a name the archive lacks is
  // passed over.
  for (const char* name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "content.xml"}) {
    std::vector<double> times;
    std::uint64_t size = 0;
    for (int r = 0; r < rounds; ++r) {
      const auto [seconds, inflated] = InflateSeconds(bytes, name);
      times.push_back(seconds);
      size = inflated;
    }
    // Tested before the sort, while the times still stand in the order of the rounds. A part
    // missing in the first round is missing in all of them, as the bytes stay the same.
    if (times.front() < 0) continue;
    // Sorted so that the middle element is the median: index 2 of 5 rounds. With an even number it
    // is the upper of the two middle times, index 2 of 4 as well.
    std::sort(times.begin(), times.end());
    std::printf("inflate %s: %ju bytes in %.4f s (median of %d)\n", name,
                static_cast<std::uintmax_t>(size), times[times.size() / 2], rounds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 1000000;
  std::string dir;
  std::string inflate;
  int rounds = 5;
  bool ods = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ods") {
      ods = true;
    } else if (arg == "--rows" && i + 1 < argc) {
      rows = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--inflate" && i + 1 < argc) {
      inflate = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      // atoi gives 0 for text that is no number; raising it to 1 keeps the median defined.
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      dir = arg;
    }
  }
  // Timing goes before making the files: with --inflate, DIR, --rows and --ods have no effect.
  if (!inflate.empty()) return TimeInflate(inflate, rounds);
  if (dir.empty()) {
    std::fprintf(stderr, "usage: workbook_bench [--rows N] [--ods] DIR | --inflate FILE [--rounds R]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  const std::vector<std::string> surnames = {"佐藤", "鈴木", "高橋", "田中", "井上", "能登", "十河", "長谷川"};
  const std::vector<std::string> given = {"太郎", "花子", "さくら", "誠", "真由美"};
  const std::vector<std::string> places = {"東京都千代田区", "大阪府大阪市北区", "岡山県倉敷市",
                                           "石川県能美市"};
  const std::vector<std::string> towns = {"表町", "大手町", "桜台", "梅田"};
  // The empty entry leaves some records without a company, so that empty cells occur in each
  // format. None of these texts holds a comma, a quote or a line break, which is why the CSV lines
  // below need no quoting.
  const std::vector<std::string> companies = {"株式会社山田商事", "東和電機 東京支社",
                                              "ソレイユ印刷", ""};
  mirn::bench::Draws draws;
  const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return draws.Pick(from);
  };
  const auto digits = [&](unsigned count) { return draws.Digits(count); };

  std::FILE* csv = std::fopen((dir + "/list.csv").c_str(), "wb");
  // The sheet's XML goes to a file beside the results, row by row, so that it need not be held in
  // memory. It is packed into the .xlsx later and removed at the end.
  std::FILE* sheet = std::fopen((dir + "/sheet1.xml").c_str(), "wb");
  if (csv == nullptr || sheet == nullptr) return 1;
  // The .ods's one part holding the rows, beside the .xlsx's sheet.
  std::FILE* content = ods ? std::fopen((dir + "/content.xml").c_str(), "wb") : nullptr;
  if (ods && content == nullptr) return 1;
  if (content != nullptr) {
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "office:version=\"1.2\"><office:body><office:spreadsheet>"
               "<table:table table:name=\"名簿\">",
               content);
  }
  std::string ods_row;
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns="
             "\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>",
             sheet);
  // Maps each distinct text to its index in the shared strings, counted from 0 in the order of
  // first use.
  std::unordered_map<std::string, std::size_t> shared;
  // The same texts by index. The pointers to the map's keys stay valid while it grows, because a
  // rehash of an unordered_map does not move its elements; nothing may be erased from it.
  std::vector<const std::string*> shared_order;
  std::vector<std::string> values(9);
  std::string line, xml;
  const std::size_t xls_rows = rows < 65536 ? rows : 65536;
  std::string xls_cells;  // the .xls sheet's records
  // Draws each record once and writes it to all the formats from `values`, so that they hold the
  // same data.
  for (std::size_t r = 0; r < rows; ++r) {
    values[0] = pick(surnames) + " " + pick(given);
    values[1] = digits(3) + "-" + digits(4);
    values[2] = pick(places);
    values[3] = pick(towns) + digits(1) + "-" + digits(2) + "-" + digits(2);
    values[4] = "0" + digits(2) + "-" + digits(4) + "-" + digits(4);
    values[5] = pick(companies);
    values[6] = draws.Next() % 3 == 0 ? "営業部" : "";
    values[7] = digits(5);  // a number
    values[8] = draws.Next() % 10 == 0 ? "年賀状" : "";
    line.clear();
    xml = "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::size_t c = 0; c < values.size(); ++c) {
      // The comma comes before the test for an empty value: every CSV line has its 8 commas,
      // whatever is empty.
      if (c > 0) line += ',';
      line += values[c];
      // An empty value gets no cell in the sheet or the .xls, and no shared string. The cells
      // after it keep their place by their own reference: with no company in row 1, E1 is followed
      // by G1.
      if (values[c].empty()) continue;
      const std::string ref = ColumnName(c) + std::to_string(r + 1);
      // These count from 0 for the .xls records, while `ref` counts its rows from 1.
      const auto row = static_cast<std::uint32_t>(r), column = static_cast<std::uint32_t>(c);
      if (c == 7) {
        // The trip through a number drops leading zeros: 00420 is written as 420.
        xml += "<c r=\"" + ref + "\"><v>" + std::to_string(std::stoul(values[c])) + "</v></c>";
        if (r < xls_rows) xls_cells += mirn::testing::NumberCell(row, column, std::stod(values[c]));
        continue;
      }
      // The size is read before the insertion, so a new text gets the next free index; a known one
      // keeps its own, and `added` is false.
      auto [it, added] = shared.emplace(values[c], shared.size());
      if (added) shared_order.push_back(&it->first);
      if (r < xls_rows) {
        xls_cells += mirn::testing::SharedCell(row, column, static_cast<std::uint32_t>(it->second));
      }
      xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
    }
    xml += "</row>";
    std::fputs(xml.c_str(), sheet);
    if (content != nullptr) {
      ods_row = "<table:table-row>";
      for (std::size_t c = 0; c < values.size(); ++c) {
        if (values[c].empty()) {
          // Cells of an .ods row carry no reference and count by position, so an empty value must
          // still have its element, or the later ones would move left.
          ods_row += "<table:table-cell/>";
        } else if (c == 7) {
          const std::string number = std::to_string(std::stoul(values[c]));
          // The number stands twice: as the typed value, and as the text shown.
          ods_row += "<table:table-cell office:value-type=\"float\" office:value=\"" + number +
                     "\"><text:p>" + number + "</text:p></table:table-cell>";
        } else {
          ods_row += "<table:table-cell office:value-type=\"string\"><text:p>" +
                     Escaped(values[c]) + "</text:p></table:table-cell>";
        }
      }
      ods_row += "</table:table-row>";
      std::fputs(ods_row.c_str(), content);
    }
    // The CSV holds the same values in CP932; the number as the sheet shows it.
    std::string cp932;
    std::size_t i = 0;
    // Searched from the end, since only a comma and the text of the last column can follow the
    // number. 00420 becomes 420, as in the sheets.
    line.replace(line.rfind(values[7]) , values[7].size(), std::to_string(std::stoul(values[7])));
    while (i < line.size()) {
      // Each call must move `i` on, or the loop would not end. What cannot be decoded goes out as
      // a question mark.
      const std::optional<char32_t> c = mirn::DecodeUtf8(line, &i);
      mirn::AppendCp932(c.value_or(U'?'), cp932);
    }
    cp932 += "\r\n";
    std::fputs(cp932.c_str(), csv);
  }
  std::fputs("</sheetData></worksheet>", sheet);
  if (content != nullptr) {
    std::fputs("</table:table></office:spreadsheet></office:body></office:document-content>",
               content);
    // Closing writes out what is still buffered, so a full disk may show only here. It must come
    // before the .ods is packed, which reads this file by its name.
    if (std::fclose(content) != 0) return 1;
  }
  // Closed before the archive reads sheet1.xml; otherwise the buffered end of the sheet would be
  // missing from it.
  std::fclose(sheet);
  std::fclose(csv);
  std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas."
                        "openxmlformats.org/spreadsheetml/2006/main\">";
  // Written in index order, since a cell finds its text only by its position in this table.
  for (const std::string* s : shared_order) strings += "<si><t>" + Escaped(*s) + "</t></si>";
  strings += "</sst>";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string workbook =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
      "2006/main\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"名簿\" sheetId=\"1\" "
      "r:id=\"rId1\"/></sheets></workbook>";
  // rId1 is the id the workbook's sheet element refers to, so the two must agree. The targets are
  // relative to the workbook's folder, xl/.
  const std::string relations =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
      "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
      "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  int error = 0;
  // ZIP_TRUNCATE drops the entries of a list.xlsx left by an earlier run.
  zip_t* archive = zip_open((dir + "/list.xlsx").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return 1;
  // The buffer is not copied, and libzip reads it only in zip_close. Each text added must
  // therefore be a variable that lives until then, never a temporary.
  const auto add = [&](const char* name, const std::string& text) {
    zip_file_add(archive, name, zip_source_buffer(archive, text.data(), text.size(), 0), 0);
  };
  // The package's own parts, without which LibreOffice (the comparison)
  // opens nothing.
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
      "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType="
      "\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName="
      "\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-"
      "officedocument.spreadsheetml.worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+"
      "xml\"/></Types>";
  const std::string package_relations =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
      "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  add("[Content_Types].xml", types);
  add("_rels/.rels", package_relations);
  add("xl/workbook.xml", workbook);
  add("xl/_rels/workbook.xml.rels", relations);
  add("xl/sharedStrings.xml", strings);
  // The length -1 takes the file to its end. It is read in zip_close, so sheet1.xml must stay
  // until then.
  zip_file_add(archive, "xl/worksheets/sheet1.xml",
               zip_source_file(archive, (dir + "/sheet1.xml").c_str(), 0, -1), 0);
  // Here the parts are read, compressed and written, so most failures of the packing show only
  // now.
  if (zip_close(archive) != 0) return 1;
  {
    std::vector<std::string> xls_strings;
    // The whole table is taken, with the texts that only rows past the .xls's last one use, so
    // that the indexes in `xls_cells` still fit.
    for (const std::string* text : shared_order) xls_strings.push_back(*text);
    const std::string xls = mirn::testing::XlsBytes(
        {{"名簿", xls_cells}},
        mirn::testing::Sst(xls_strings, static_cast<std::uint32_t>(xls_strings.size())));
    std::FILE* out = std::fopen((dir + "/list.xls").c_str(), "wb");
    if (out == nullptr || std::fwrite(xls.data(), 1, xls.size(), out) != xls.size()) return 1;
    std::fclose(out);
  }
  if (ods) {
    zip_t* package = zip_open((dir + "/list.ods").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (package == nullptr) return 1;
    // The mimetype first and stored, as the format asks.
    static const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
    static const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest xmlns:manifest=\"urn:"
        "oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"" + mimetype + "\"/><manifest:file-entry manifest:full-path="
        "\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    const zip_int64_t first = zip_file_add(
        package, "mimetype", zip_source_buffer(package, mimetype.data(), mimetype.size(), 0), 0);
    // Without this call libzip's default method could deflate the entry. The index is the one the
    // adding returned.
    zip_set_file_compression(package, static_cast<zip_uint64_t>(first), ZIP_CM_STORE, 0);
    zip_file_add(package, "META-INF/manifest.xml",
                 zip_source_buffer(package, manifest.data(), manifest.size(), 0), 0);
    zip_file_add(package, "content.xml",
                 zip_source_file(package, (dir + "/content.xml").c_str(), 0, -1), 0);
    if (zip_close(package) != 0) return 1;
    // Printed before content.xml is removed, as its size is read from the disk.
    std::printf("list.ods %ju bytes (content.xml %ju)\n",
                static_cast<std::uintmax_t>(fs::file_size(dir + "/list.ods")),
                static_cast<std::uintmax_t>(fs::file_size(dir + "/content.xml")));
    fs::remove(dir + "/content.xml");
  }
  // Asks the disk, so each file must be closed by now and sheet1.xml still be there.
  const auto size = [&](const std::string& name) { return fs::file_size(dir + "/" + name); };
  std::printf("rows %zu\nlist.csv %ju bytes\nlist.xlsx %ju bytes\nlist.xls %ju bytes (%zu rows)\n"
              "unpacked XML %ju bytes (sheet %ju, shared strings %zu)\n",
              rows, static_cast<std::uintmax_t>(size("list.csv")),
              static_cast<std::uintmax_t>(size("list.xlsx")),
              static_cast<std::uintmax_t>(size("list.xls")), xls_rows,
              static_cast<std::uintmax_t>(size("sheet1.xml") + strings.size() + workbook.size() +
                                          relations.size()),
              static_cast<std::uintmax_t>(size("sheet1.xml")), strings.size());
  fs::remove(dir + "/sheet1.xml");
  return 0;
}
