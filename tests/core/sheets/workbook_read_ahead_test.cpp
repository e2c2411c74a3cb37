// A workbook's parts inflate on a thread of their own, a few pieces ahead of
// the parse: the pieces, the errors, where reading stops and every record
// are those of the part read in line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "core/sheets/workbook.h"
#include "core/sheets/sheet_places.h"
#include "core/sheets/workbook_readers.h"
#include "core/sheets/xml_stream.h"
#include "core/sheets/zip_entries.h"
#include "tests/support/workbook_files.h"

namespace mirn {
namespace {

// A source of `count` pieces ("0", "1", ...) that ends with `ending`,
// counting the pieces it was asked to give.
XmlSource CountingSource(int count, WorkbookError ending, int* given) {
  // The lambda copies the pointer, not the counter, so the caller's int must outlive the source. A
  // piece counts before it is offered, so a refused piece is counted too. A refusal gives kNone
  // and not the ending: with 40 pieces and a stop after the 40th, even a source that ends with
  // kDamaged reports no error.
  return [=](const std::function<bool(std::string_view)>& piece) {
    for (int i = 0; i < count; ++i) {
      ++*given;
      if (!piece(std::to_string(i))) return WorkbookError::kNone;
    }
    return ending;
  };
}

// What a reader can see of a source: its final error and the pieces in order. The defaulted
// comparison lets a whole reading be compared in one EXPECT.
struct Read {
  WorkbookError error;
  std::vector<std::string> pieces;
  bool operator==(const Read&) const = default;
};

// What a reader that stops after `stop_after` pieces (or never) gets.
Read ReadPieces(const XmlSource& source, int stop_after) {
  Read read{WorkbookError::kNone, {}};
  // Each piece is copied into a string, since the view need only hold during the call.
  read.error = source([&](std::string_view piece) {
    read.pieces.emplace_back(piece);
    // A size never equals -1, so that value reads to the end. Otherwise the answer turns false on
    // the very piece that makes the count full, and that piece is still kept.
    return static_cast<int>(read.pieces.size()) != stop_after;
  });
  return read;
}

TEST(ReadAhead, GivesThePiecesErrorsAndStopsOfTheSourceReadInLine) {
  const WorkbookError endings[] = {WorkbookError::kNone, WorkbookError::kDamaged,
                                   WorkbookError::kTooLarge, WorkbookError::kEncrypted};
  // No pieces at all leaves just the ending to hand over; 40 is more than any number ahead used
  // here, so the reading thread has to wait for the reader.
  for (const int count : {0, 1, 5, 40}) {
    for (const WorkbookError ending : endings) {
      for (const int stop_after : {-1, 1, 3, 39, 40}) {
        for (const std::size_t ahead : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
          SCOPED_TRACE(std::to_string(count) + " pieces, stop after " +
                       std::to_string(stop_after) + ", " + std::to_string(ahead) + " ahead, ending " +
                       std::to_string(static_cast<int>(ending)));
          int in_line_given = 0;
          // A plain int that the source's own thread counts up. Reading it after the call relies
          // on that thread being over once the call returns.
          int ahead_given = 0;
          const Read in_line = ReadPieces(CountingSource(count, ending, &in_line_given), stop_after);
          const Read read =
              ReadPieces(ReadAhead(CountingSource(count, ending, &ahead_given), ahead), stop_after);
          EXPECT_EQ(read, in_line);
          // Read ahead, never further than the pieces it may hold.
          EXPECT_GE(ahead_given, in_line_given);
          // The source may have filled all the places ahead and hold one more piece it waits to
          // hand over. With 40 pieces, a stop after 3 and 2 ahead, reading in line asks for 3 and
          // reading ahead for at most 3 + 2 + 1 = 6.
          EXPECT_LE(ahead_given, in_line_given + static_cast<int>(ahead) + 1);
        }
      }
    }
  }
}

TEST(ReadAhead, WhatIsThrownOnEitherSideReachesTheReader) {
  // The answer to the piece is ignored on purpose of the throw: the source fails after one good
  // piece, whatever the reader says.
  const XmlSource throwing = [](const std::function<bool(std::string_view)>& piece) {
    piece("a");
    throw std::bad_alloc();
    // Never reached, but it gives the lambda its return type; with the throw alone it would return
    // void and not fit an XmlSource.
    return WorkbookError::kNone;
  };
  std::vector<std::string> pieces;
  EXPECT_THROW(ReadAhead(throwing)([&](std::string_view piece) {
                 pieces.emplace_back(piece);
                 return true;
               }),
               std::bad_alloc);
  // The piece given before the throw still arrives, and arrives before the exception does.
  EXPECT_EQ(pieces, std::vector<std::string>{"a"});

  int given = 0;
  // Here the reader throws while the source still has pieces left. The exception has to come out
  // of the call itself, and the thread that reads ahead must stop and not run through all 100.
  EXPECT_THROW(ReadAhead(CountingSource(100, WorkbookError::kNone, &given), 2)(
                   [](std::string_view piece) -> bool {
                     if (piece == "3") throw std::runtime_error("full");
                     return true;
                   }),
               std::runtime_error);
  // Pieces 0 to 3 reached the reader, two may lie ready and one may be waiting to be handed over,
  // so at most 7 were asked for.
  EXPECT_LE(given, 4 + 2 + 1);
}

// Sheets of random cells of every kind the reader tells apart, some in no
// order, some without a place, some naming no shared string, some broken.
std::string RandomRows(std::mt19937& random, std::size_t rows) {
  // Draws from the caller's generator, so the seed set in the test decides the sheet. n must not
  // be 0, as it is a divisor.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // References at and past the sheet's bounds: XFD is the last column and XFE the one after it,
  // 1048576 is the last row, and there is no row 0. The others try dollar signs, a lower-case
  // letter and a two-letter column.
  static const char* const kReferences[] = {"A1", "C2", "B1", "XFD3", "XFE1", "A1048577", "A0",
                                            "$B$2", "b4", "AA7"};
  // The texts need different care: an entity, an escaped carriage return, a line break, a
  // character CP932 lacks, blanks alone, and a comma with a quote, which matter in a
  // comma-separated record.
  static const char* const kTexts[] = {"名簿", "a&amp;b", "x_x000D_y", "行\n二", "\xF0\x9F\x98\x80",
                                       "Ω", "  ", "1,\"2"};
  std::string xml;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t style = pick(4);
    // The numbers can skip rows and go back: the first row may be numbered 3 and the next one 2.
    // The last style draws any number up to rows + 2 and in one case of five puts a z before it,
    // so that it is no number.
    xml += style == 0   ? "<row>"
           : style == 1 ? "<row r=\"" + std::to_string(r + 1 + pick(3)) + "\">"
           : style == 2 ? "<x:row r=\"" + std::to_string(r + 1) + "\">"
                        : "<row r=\"" + std::string(pick(5) == 0 ? "z" : "") +
                              std::to_string(1 + pick(rows + 2)) + "\">";
    // Rows opened with the x: prefix close with it, and their cells use it as well. An end tag
    // that did not match its start would break the XML here, where only the test's own cuts and
    // faults should.
    const bool prefixed = style == 2;
    // None to five cells, so a row can be empty.
    for (std::size_t c = pick(6); c > 0; --c) {
      std::string cell = prefixed ? "<x:c" : "<c";
      if (pick(3) != 0) cell += " r=\"" + std::string(kReferences[pick(std::size(kReferences))]) + "\"";
      switch (pick(6)) {
        // The index runs from 0 to 5 while the tests' hand-written string table holds four
        // entries, so 4 and 5 name no string.
        case 0: cell += " t=\"s\"><v>" + std::to_string(pick(6)) + "</v>"; break;
        case 1:
          cell += " t=\"inlineStr\"><is><t>" + std::string(kTexts[pick(std::size(kTexts))]) +
                  "</t><rPh><t>ヨミ</t></rPh></is>";
          break;
        // Style 1 is number format 14, a date, in the tests' styles, and the .25 then adds a
        // quarter of a day to it. Styles 0 and 2 show the same kind of value as a plain number.
        case 2: cell += " s=\"" + std::to_string(pick(3)) + "\"><v>" + std::to_string(pick(90000)) + ".25</v>"; break;
        case 3: cell += " t=\"b\"><v>" + std::to_string(pick(2)) + "</v>"; break;
        case 4: cell += " t=\"str\"><v>" + std::string(kTexts[pick(std::size(kTexts))]) + "</v>"; break;
        default: cell += "><v>" + std::to_string(pick(100000)) + "</v>"; break;
      }
      xml += cell + (prefixed ? "</x:c>" : "</c>");
    }
    xml += prefixed ? "</x:row>" : "</row>";
  }
  return xml;
}

// Everything a reading leaves behind, error included, so that a single comparison catches a
// difference in any of it, a refused sheet's partial records among them.
struct SheetRead {
  WorkbookError error;
  std::string bytes;
  std::vector<std::string> left_out;
  std::size_t left_out_count, unmapped_count, rows, columns;
  std::vector<UnmappedCell> first_unmapped;
  bool operator==(const SheetRead&) const = default;
};

// The callers pass the reading itself as the first argument and the builder as the second. That
// works because the second is only a reference: the reading is finished before this body runs and
// takes the text out. The builder is used up afterwards, so each reading needs a new one.
SheetRead Taken(WorkbookError error, TableBuilder& table) {
  TableText text = std::move(table).Finish();
  return {error,          std::string(text.bytes.data(), text.bytes.size()),
          JapaneseTexts(text.left_out), text.left_out_count,
          text.unmapped_count, text.rows,
          text.columns,   text.first_unmapped};
}

TEST(ReadAhead, AnArchivesSheetReadsAsItsXmlReadInLineAtAnyPieceSize) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string strings = "<?xml version=\"1.0\"?><sst xmlns=\"" + ns +
                              "\"><si><t>甲</t></si><si><r><t>乙</t></r><r><t>丙</t></r></si>"
                              "<si><t>a_x0009_b</t></si><si><t>丁</t></si></sst>";
  const std::string styles = "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns +
                             "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
                             "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                             "<xf numFmtId=\"164\"/></cellXfs></styleSheet>";
  std::mt19937 random(35);
  for (int round = 0; round < 60; ++round) {
    // Large sheets too, so that the entry comes in many pieces of the archive.
    const std::size_t rows = round % 10 == 9 ? 5000 : 1 + random() % 40;
    std::string sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\" xmlns:x=\"" + ns +
                        "\"><sheetData>" + RandomRows(random, rows) + "</sheetData></worksheet>";
    // Some end too soon, some hold a fault in the middle.
    if (round % 7 == 3) sheet.resize(sheet.size() * 2 / 3);
    // Two opening brackets in a row are never well-formed, so rounds such as 5 and 16 must fail at
    // the same place and with the same records before it in both readings.
    if (round % 11 == 5) sheet.insert(sheet.size() / 2, "<<");
    const std::string relations =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rIdS\" Type=\"" + rel +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" + rel +
        "/styles\" Target=\"styles.xml\"/></Relationships>";
    // The parts are joined by names and ids: the workbook's sheet refers to rId1, which the
    // relations resolve to worksheets/sheet1.xml. An id or path changed in one place only would
    // leave the reader without the sheet, its strings or its styles.
    const std::string archive = testing::ZipBytes(
        {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
          "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
              "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" +
                                 rel + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                                       "r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", relations},
         {"xl/sharedStrings.xml", strings},
         {"xl/styles.xml", styles},
         {"xl/worksheets/sheet1.xml", sheet, round % 2 == 1}});
    for (const bool comma_mode : {false, true}) {
      TableBuilder from_archive(comma_mode);
      // Read once from the archive for each mode; every piece size below is held against this one
      // result.
      const SheetRead read =
          Taken(ReadWorkbookSheet(archive, SourceKind::kXlsx, 0, from_archive), from_archive);
      for (const std::size_t piece_bytes : {1, 7, 4096, 65536}) {
        if (piece_bytes == 1 && rows > 100) continue;  // slow, and no different
        SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " +
                     std::to_string(piece_bytes));
        TableBuilder in_line(comma_mode);
        // Takes the same sheet, strings and styles as plain XML, so no archive is involved.
        // Differences can then come only from how the pieces are cut and handed over.
        EXPECT_EQ(Taken(ReadXlsxSheetXml(sheet, strings, styles, piece_bytes, in_line, {}), in_line),
                  read);
      }
    }
  }
}


// The sheet's rows read in runs on threads of their own, at run sizes down
// to a byte (so that a run starts and ends at every kind of place), set
// what the reading in line on one thread sets: every byte, note, mark and
// refusal.
void ExpectRunsReadAsInLine(const std::string& sheet, const std::string& strings,
                            const std::string& styles, const WorkbookLimits& limits) {
  for (const bool comma_mode : {false, true}) {
    TableBuilder in_line(comma_mode);
    // The last argument is the run size, and 0 reads everything in line on one thread. This is the
    // yardstick for all the pairs below.
    const SheetRead expected =
        Taken(ReadXlsxSheetXml(sheet, strings, styles, 4096, in_line, limits, 0), in_line);
    // Runs are cut as the pieces come: small pieces for small runs.
    const std::pair<std::size_t, std::size_t> kPiecesAndRuns[] = {
        {1, 1}, {7, 13}, {13, 100}, {64, 1000}, {4096, 256 << 10}};
    for (const auto& [piece_bytes, run_bytes] : kPiecesAndRuns) {
      SCOPED_TRACE("pieces of " + std::to_string(piece_bytes) + ", runs of " +
                   std::to_string(run_bytes) + (comma_mode ? ", comma" : ", TAB"));
      TableBuilder in_runs(comma_mode);
      EXPECT_EQ(Taken(ReadXlsxSheetXml(sheet, strings, styles, piece_bytes, in_runs, limits,
                                       run_bytes),
                      in_runs),
                expected);
    }
  }
}

// Sheets whose rows lean on what stands before them: a row without a number
// (or one that cannot be read) first in a run, a cell outside any row,
// a phonetic reading outside a cell, rows going back, a format not
// understood in a column again and again, texts CP932 cannot hold.
std::string RandomOddRows(std::mt19937& random, std::size_t rows) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Put between rows, these belong to no row: cells with and without a place, readings, loose
  // texts, and an end of the sheet data followed by a new start. The last one names string 99,
  // which the short string table does not have.
  static const char* const kBetween[] = {
      "<c r=\"D2\"><v>7</v></c>", "<c><v>8</v></c>", "<rPh><t>ヨミ</t></rPh>", "<rPh/>",
      "<v>9</v>", "<t>t</t>", "</sheetData><sheetData>", "\n", "<c r=\"A1\" t=\"s\"><v>99</v></c>"};
  std::string xml;
  for (std::size_t r = 0; r < rows; ++r) {
    if (pick(8) == 0) xml += kBetween[pick(std::size(kBetween))];
    // Half the rows get their own right number. The rest have none, one that cannot be used, or
    // one drawn at random that may go back.
    switch (pick(6)) {
      case 0: xml += "<row>"; break;
      case 1: xml += "<row r=\"" + std::string(pick(2) == 0 ? "x" : "0") + "\">"; break;
      case 2: xml += "<row r=\"" + std::to_string(1 + pick(rows + 1)) + "\">"; break;
      default: xml += "<row r=\"" + std::to_string(r + 1) + "\">"; break;
    }
    for (std::size_t c = pick(5); c > 0; --c) {
      // The row in a cell's reference is drawn apart from the row's own number, so the two often
      // disagree. Half the cells have no reference and depend on the cell before them.
      const std::string place =
          pick(2) == 0 ? "" : " r=\"" + ColumnLetters(pick(4)) + std::to_string(1 + pick(rows + 1)) + "\"";
      switch (pick(5)) {
        // Style 3 is the fourth entry of the styles in the SheetRuns test, the conditional format
        // [>10]0.
        case 0: xml += "<c" + place + " s=\"3\"><v>" + std::to_string(pick(1000)) + "</v></c>"; break;
        // The emoji and the euro sign are missing from CP932 while Ω between them is there, so one
        // cell holds both lost and kept characters.
        case 1: xml += "<c" + place + " t=\"inlineStr\"><is><t>\xF0\x9F\x98\x80Ω\xE2\x82\xAC</t></is></c>"; break;
        case 2: xml += "<c" + place + " t=\"s\"><v>" + std::to_string(pick(6)) + "</v></c>"; break;
        case 3: xml += "<c" + place + " t=\"inlineStr\"><is><t>a</t><rPh><t>b</t></rPh><t>c</t></is></c>"; break;
        default: xml += "<c" + place + "><v>" + std::to_string(pick(100)) + "</v></c>"; break;
      }
    }
    xml += "</row>";
  }
  return xml;
}

// Shared strings with runs, phonetic readings, and between the entries what
// leans on what stands before: a reading or a text outside any entry.
std::string RandomStrings(std::mt19937& random, std::size_t count) {
  // As in the row builders, every choice comes from the one generator, so the strings follow the
  // sheet drawn just before them.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  static const char* const kBetween[] = {"<rPh><t>x</t></rPh>", "<t>y</t>", "<rPh>", "</rPh>",
                                         "<r><t>z</t></r>", "\n"};
  // A text open before the entries stands open in every run's start.
  const bool text_open = pick(3) == 0;
  std::string xml = "<?xml version=\"1.0\"?><sst count=\"" + std::to_string(count) + "\">";
  if (text_open) xml += "<t>";
  // Counts the readings left open between entries so that the tags stay balanced. An end is
  // written only while one is open, and whatever remains is closed before the table ends.
  int open_readings = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (pick(10) == 0) {
      const std::string between = kBetween[pick(std::size(kBetween))];
      // The continue skips entry i along with the unmatched end tag. The table can therefore hold
      // fewer strings than count says, and the last cells that name strings then point past its
      // end.
      if (between == "</rPh>" && open_readings == 0) continue;
      if (between == "<rPh>") ++open_readings;
      if (between == "</rPh>") --open_readings;
      xml += between;
    }
    switch (pick(4)) {
      case 0: xml += "<si><t>s" + std::to_string(i) + "_x000D_</t></si>"; break;
      case 1: xml += "<si><r><t>甲</t></r><r><t>" + std::to_string(i) + "</t></r><rPh><t>ヨミ</t></rPh></si>"; break;
      case 2: xml += "<si><t>\xF0\x9F\x98\x80" + std::to_string(i) + "</t></si>"; break;
      default: xml += "<si>a<t xml:space=\"preserve\"> " + std::to_string(i) + " </t></si>"; break;
    }
  }
  for (; open_readings > 0; --open_readings) xml += "</rPh>";
  return xml + (text_open ? "</t></sst>" : "</sst>");
}

TEST(SheetRuns, RowsReadOnManyThreadsSetWhatTheReadingInLineSets) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string strings = "<sst><si><t>甲</t></si><si><r><t>乙</t></r><r><t>丙</t></r></si>"
                              "<si><t>a_x0009_b</t></si><si><t>\xF0\x9F\x98\x80</t></si></sst>";
  const std::string styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/>"
                             "<numFmt numFmtId=\"165\" formatCode=\"[>10]0\"/></numFmts>"
                             "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                             "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
  WorkbookLimits small;  // so that some sheets are refused as too large
  // 3000 bytes is little enough that rounds 9 and 29 must pass it: their 3000 rows take at least
  // 11 bytes each, 33000 in all. Small sheets in the other rounds may stay under it.
  small.max_entry_bytes = 3000;
  small.ratio_floor_bytes = 3000;
  std::mt19937 random(52);
  for (int round = 0; round < 40; ++round) {
    const std::size_t rows = round % 10 == 9 ? 3000 : 1 + random() % 60;
    // Every third round binds only the prefix x, so the unprefixed elements inside stand in no
    // namespace. The other rounds bind both. The tail has to follow the same choice to close the
    // right root element.
    const std::string head = round % 3 == 0 ? "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + ns + "\">"
                                            : "<worksheet xmlns=\"" + ns + "\" xmlns:x=\"" + ns + "\">";
    const std::string tail = round % 3 == 0 ? "</sheetData></x:worksheet>" : "</sheetData></worksheet>";
    std::string sheet = head + "<dimension ref=\"A1\"/><sheetData>" +
                        (round % 2 == 0 ? RandomRows(random, rows) : RandomOddRows(random, rows)) +
                        tail;
    // A cut at two thirds can fall inside a tag, a text or a multi-byte character, and the runs
    // must then report the error of the reading in line.
    if (round % 7 == 3) sheet.resize(sheet.size() * 2 / 3);
    if (round % 11 == 5) sheet.insert(sheet.size() / 2, "<<");
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectRunsReadAsInLine(sheet, strings, styles, {});
    if (round % 3 == 2) {
      // Every string named by a cell of its own.
      const std::size_t count = 3 + random() % 300;
      std::string naming = head + "<sheetData>";
      for (std::size_t i = 0; i < count; ++i) {
        naming += "<row><c t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
      }
      ExpectRunsReadAsInLine(naming + tail, RandomStrings(random, count), styles, {});
    }
    // The same sheet again under the small limits, so a refusal is compared too: its error, and
    // how much was set before it.
    if (round % 4 == 1) ExpectRunsReadAsInLine(sheet, strings, styles, small);
  }
}

TEST(SheetRuns, EveryWorkbookOfTheTestsReadsAsInLine) {
  for (const char* name : {"sheetjs_meibo.xlsx", "shown_values_1.xlsx", "shown_values_2.xlsx",
                           "shown_values_3.xlsx"}) {
    std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the file was not found, since the stream would then just give no bytes.
    ASSERT_FALSE(bytes.empty()) << name;
    const ZipEntries archive(bytes, {});
    // Reads a whole part into one string; the callback answers true to keep the pieces coming. A
    // part the workbook lacks gives an empty string, so a file without shared strings can still be
    // compared.
    const auto entry = [&](const std::string& path) {
      std::string xml;
      if (archive.Has(path)) {
        EXPECT_EQ(archive.Read(path, [&](std::string_view piece) {
          xml.append(piece);
          return true;
        }), WorkbookError::kNone);
      }
      return xml;
    };
    const std::string strings = entry("xl/sharedStrings.xml");
    const std::string styles = entry("xl/styles.xml");
    for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
      // Not every workbook has a second sheet.
      if (!archive.Has(sheet)) continue;
      SCOPED_TRACE(std::string(name) + " " + sheet);
      ExpectRunsReadAsInLine(entry(sheet), strings, styles, {});
    }
  }
}

// The sheet `sheet` of a content.xml read with its rows in runs on threads
// of their own, pieces and runs down to a byte, sets every byte, note, mark
// and refusal the reading in line on one thread sets.
void ExpectOdsRunsReadAsInLine(const std::string& content, std::size_t sheet,
                               const WorkbookLimits& limits) {
  for (const bool comma_mode : {false, true}) {
    TableBuilder in_line(comma_mode);
    // As with the xlsx sheets, a run size of 0 is the reading in line that the others are held
    // against. The sheet is named by its number, counted from 0, since one content.xml holds all
    // of them.
    const SheetRead expected =
        Taken(ReadOdsContentXml(content, sheet, 4096, in_line, limits, 0), in_line);
    const std::pair<std::size_t, std::size_t> kPiecesAndRuns[] = {
        {1, 1}, {7, 13}, {13, 100}, {64, 1000}, {4096, 256 << 10}};
    for (const auto& [piece_bytes, run_bytes] : kPiecesAndRuns) {
      SCOPED_TRACE("sheet " + std::to_string(sheet) + ", pieces of " + std::to_string(piece_bytes) +
                   ", runs of " + std::to_string(run_bytes) + (comma_mode ? ", comma" : ", TAB"));
      TableBuilder in_runs(comma_mode);
      EXPECT_EQ(Taken(ReadOdsContentXml(content, sheet, piece_bytes, in_runs, limits, run_bytes),
                      in_runs),
                expected);
    }
  }
}

// Tables of rows and cells repeated (past the sheet's bounds too), values
// shown by a style or not understood (a quarter), notes and tables inside cells, texts
// CP932 cannot hold, and between the rows what leans on the rows before or
// changes the rows after: a cell or a note outside any row, a column
// declared late, header rows, a comment.
std::string RandomOdsContent(std::mt19937& random, std::size_t rows) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Counts around the sheet's 1048576 rows, one too long for 32 bits, and two that are no usable
  // count, 0 and x.
  static const char* const kRowRepeats[] = {"2", "3", "0", "x", "1048575", "1048576", "99999999999"};
  // Likewise for the 16384 columns: one less, exactly as many, more than that, and a negative
  // count.
  static const char* const kCellRepeats[] = {"2", "5", "-1", "16383", "16384", "20000"};
  static const char* const kBetween[] = {
      "<office:annotation/>", "<office:annotation><text:p>a</text:p></office:annotation>",
      "<table:table-cell office:value-type=\"float\" office:value=\"3\" table:style-name=\"ceF\"/>",
      "<table:table-column table:default-cell-style-name=\"ceF\"/>", "<!-- c -->", "\n",
      "<table:table-header-rows><table:table-row><table:table-cell office:value-type=\"string\">"
      "<text:p>h</text:p></table:table-cell></table:table-row></table:table-header-rows>"};
  // é is not in CP932 while ① is, and the tab matters in TAB mode, where it is the separator.
  static const char* const kTexts[] = {"甲", "a b", "\xF0\x9F\x98\x80", "é", "①", "x\ty", "&amp;"};
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" "
      "xmlns:style=\"s\" xmlns:number=\"n\"><office:automatic-styles>"
      "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\"/>"
      "</number:number-style><number:date-style style:name=\"NF\"><number:quarter/>"
      "</number:date-style>"
      "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
      "<style:style style:name=\"ceF\" style:family=\"table-cell\" style:data-style-name=\"NF\"/>"
      "</office:automatic-styles><office:body><office:spreadsheet>";
  // One to three tables, though the test sometimes asks for the second one. Where it does not
  // exist, both ways of reading must give the same answer to that as well.
  const std::size_t tables = 1 + pick(3);
  for (std::size_t t = 0; t < tables; ++t) {
    xml += "<table:table table:name=\"表" + std::to_string(t) + "\">";
    // In half the tables the first three columns default to the quarter style, so even a cell
    // without a style of its own can meet a format that is not understood.
    if (pick(2) == 0) {
      xml += "<table:table-column table:number-columns-repeated=\"3\" "
             "table:default-cell-style-name=\"ceF\"/>";
    }
    for (std::size_t r = 0; r < rows; ++r) {
      if (pick(10) == 0) xml += kBetween[pick(std::size(kBetween))];
      xml += "<table:table-row";
      if (pick(5) == 0) {
        xml += std::string(" table:number-rows-repeated=\"") + kRowRepeats[pick(std::size(kRowRepeats))] + "\"";
      }
      xml += ">";
      for (std::size_t c = pick(6); c > 0; --c) {
        xml += "<table:table-cell";
        if (pick(6) == 0) {
          xml += std::string(" table:number-columns-repeated=\"") +
                 kCellRepeats[pick(std::size(kCellRepeats))] + "\"";
        }
        switch (pick(6)) {
          // The continue goes on to the next cell, as this one is already closed by its own tag.
          // Leaving the switch with break would write a text and an end tag after it.
          case 0: xml += "/>"; continue;
          case 1:
            xml += " office:value-type=\"float\" office:value=\"" + std::to_string(pick(100000)) +
                   "\"" + (pick(2) == 0 ? " table:style-name=\"ce1\"" : "") + "/>";
            continue;
          case 2: xml += " office:value-type=\"float\" office:value=\"1.5\"/>"; continue;
          default: break;
        }
        xml += " office:value-type=\"string\"><text:p>";
        xml += kTexts[pick(std::size(kTexts))];
        // The text:s element stands for repeated blanks, 3 or 900 of them, so a few bytes of XML
        // can become a long value.
        if (pick(8) == 0) xml += "<text:s text:c=\"" + std::string(pick(2) == 0 ? "3" : "900") + "\"/>";
        xml += "</text:p>";
        if (pick(8) == 0) xml += "<office:annotation><text:p>注</text:p></office:annotation>";
        // The inner table has rows and cells of its own inside an open cell. A run cut at the end
        // of such an inner row does not end between two rows of the sheet.
        if (pick(12) == 0) {
          xml += "<table:table><table:table-row><table:table-cell office:value-type=\"string\">"
                 "<text:p>内</text:p></table:table-cell></table:table-row></table:table>";
        }
        xml += "</table:table-cell>";
      }
      xml += "</table:table-row>";
    }
    xml += "</table:table>";
  }
  return xml + "</office:spreadsheet></office:body></office:document-content>";
}

TEST(SheetRuns, OdsRowsReadOnManyThreadsSetWhatTheReadingInLineSets) {
  WorkbookLimits small;  // so that some sheets are refused as too large
  small.max_entry_bytes = 3000;
  small.ratio_floor_bytes = 3000;
  std::mt19937 random(35);
  for (int round = 0; round < 40; ++round) {
    const std::size_t rows = round % 10 == 9 ? 600 : 1 + random() % 60;
    std::string content = RandomOdsContent(random, rows);
    if (round % 7 == 3) content.resize(content.size() * 2 / 3);
    if (round % 11 == 5) content.insert(content.size() / 2, "<<");
    SCOPED_TRACE("round " + std::to_string(round));
    // Rounds 4, 9, 14 and so on read the second table, so that the rows of the first one have to
    // be passed over.
    ExpectOdsRunsReadAsInLine(content, round % 5 == 4 ? 1 : 0, {});
    if (round % 4 == 1) ExpectOdsRunsReadAsInLine(content, 0, small);
  }
}

TEST(SheetRuns, OdsRowsThatLeanOnTheRowsBeforeReadAsInLine) {
  const std::string head =
      "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" "
      "xmlns:style=\"s\" xmlns:number=\"n\"><office:automatic-styles>"
      "<number:date-style style:name=\"NF\"><number:quarter/></number:date-style>"
      "<style:style style:name=\"ceF\" style:family=\"table-cell\" style:data-style-name=\"NF\"/>"
      "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"表\">";
  const std::string tail = "</table:table></office:spreadsheet></office:body></office:document-content>";
  // One empty cell and one with text, so the row moves the column on by two before anything that
  // stands after it.
  const std::string two_cells = "<table:table-row><table:table-cell/><table:table-cell office:value-type="
                                "\"string\"><text:p>b</text:p></table:table-cell></table:table-row>";
  const std::string kCases[] = {
      // A cell outside any row stands in the column the row before left.
      two_cells + "<table:table-cell office:value-type=\"float\" office:value=\"3\" "
                  "table:style-name=\"ceF\"/>" + two_cells,
      // A note's end outside a cell hides the text of every cell after.
      two_cells + "<table:table-row><office:annotation/></table:table-row>" + two_cells + two_cells,
  };
  for (const std::string& rows : kCases) {
    SCOPED_TRACE(rows);
    ExpectOdsRunsReadAsInLine(head + rows + tail, 0, {});
  }
}

TEST(SheetRuns, EveryOdsOfTheTestsReadsAsInLine) {
  for (const char* name : {"sheetjs_meibo.ods", "shown_values_1.ods", "shown_values_2.ods",
                           "shown_values_3.ods", "shown_values_1_styles.ods",
                           "shown_values_2_styles.ods", "shown_values_3_styles.ods"}) {
    std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << name;
    const ZipEntries archive(bytes, {});
    std::string content;
    // An ASSERT because the comparison below would say little about a content.xml that was read
    // only in part.
    ASSERT_EQ(archive.Read("content.xml", [&](std::string_view piece) {
      content.append(piece);
      return true;
    }), WorkbookError::kNone) << name;
    SCOPED_TRACE(name);
    // Tried for both numbers without asking whether the file has a second table.
    for (const std::size_t sheet : {0, 1}) ExpectOdsRunsReadAsInLine(content, sheet, {});
  }
  // A flat document is its content.xml with the styles inside.
  std::ifstream in(std::string(MIRN_TEST_DATA_DIR) + "/libreoffice_formats.fods", std::ios::binary);
  const std::string flat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty text would read alike in both ways, and the comparison would pass without testing
  // anything.
  ASSERT_FALSE(flat.empty());
  SCOPED_TRACE("libreoffice_formats.fods");
  ExpectOdsRunsReadAsInLine(flat, 0, {});
}

// Every event a parse hands on, written out (texts joined, as the pieces
// of a document may split them anywhere); done after `most_events`.
class EventLog : public XmlHandler {
 public:
  explicit EventLog(std::size_t most_events) : most_events_(most_events) {}
  void Start(std::string_view name, const char** attributes) override {
    log += "<" + std::string(name);
    // The attributes are one array of names and values by turns, ended by a null pointer, hence
    // the step of two.
    for (const char** a = attributes; *a != nullptr; a += 2) {
      log += " " + std::string(a[0]) + "=" + a[1];
    }
    log += ">";
    ++events_;
  }
  void End(std::string_view name) override {
    log += "</" + std::string(name) + ">";
    ++events_;
  }
  // Does not count as an event. One text may come in several calls, depending on where the pieces
  // are cut, and counting them would make Done depend on the piece size.
  void Text(std::string_view text) override { log.append(text); }
  // With the largest size_t as the limit this never becomes true, and with 0 it is true from the
  // start.
  bool Done() const override { return events_ >= most_events_; }
  std::string log;

 private:
  std::size_t most_events_;
  std::size_t events_ = 0;
};

// Sheets whose rows may hold what a cut at a row end could fall inside.
std::string RandomDocument(std::mt19937& random) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // The end tags inside a comment, CDATA and a processing instruction end no row, though a plain
  // search for </row> would find them. Others leave a row open, close one too many or break the
  // XML outright, so the error has to match too.
  static const char* const kOdd[] = {
      "<!-- </row> -->", "<![CDATA[</row><row>]]>", "<?pi </row>?>", "<row><row></row>",
      "</sheetData>", "<x:row r=\"9\"></x:row>", "<row/>", "<row >a</row >", "&amp;&#x41;",
      "<c r=\"A1\"><v>1</c>", "<", "</row>"};
  std::string xml = pick(3) == 0 ? "\xEF\xBB\xBF" : "";
  xml += "<?xml version=\"1.0\"?>";
  if (pick(8) == 0) xml += "<!DOCTYPE w [<!ENTITY e \"ee\">]>";
  if (pick(8) == 0) xml += "<!-- head <row> -->";
  xml += "<worksheet xmlns:x=\"n\"><dimension ref=\"A1\"/>\n<sheetData>";
  const std::size_t rows = pick(4) == 0 ? 3000 : pick(60);
  for (std::size_t r = 0; r < rows; ++r) {
    if (pick(60) == 0) xml += kOdd[pick(std::size(kOdd))];
    // The entity is used only where the DOCTYPE declaring it was written above.
    if (pick(40) == 0 && xml.find("<!DOCTYPE") != std::string::npos) xml += "&e;";
    xml += pick(5) == 0 ? "<x:row r=\"" + std::to_string(r + 1) + "\">" : "<row>";
    for (std::size_t c = pick(5); c > 0; --c) {
      xml += "<c r=\"B" + std::to_string(r + 1) + "\" t=\"s\"><v>" + std::to_string(pick(9)) +
             "</v></c>\n";
    }
    xml += xml.rfind("<x:row") > xml.rfind("<row") && xml.rfind("<x:row") != std::string::npos
               ? "</x:row>"
               : "</row>";
  }
  xml += "</sheetData></worksheet>";
  // The cut may fall at any byte: it can leave nothing at all, half a tag, or the whole document.
  if (pick(10) == 0) xml.resize(pick(xml.size() + 1));
  return xml;
}

TEST(ParseXmlInRuns, HandsOnTheEventsAndErrorOfTheParseInLineAtAnyRunSize) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    const std::string xml = RandomDocument(random);
    // In about a third of the rounds the handler is done after 0 to 4999 events. The runs may have
    // parsed further by then, but nothing beyond that point may be handed on.
    const std::size_t most_events = random() % 3 == 0 ? random() % 5000 : std::size_t(-1);
    for (const std::size_t piece_bytes : {std::size_t{7}, std::size_t{4096}}) {
      EventLog in_line(most_events);
      // One parse in line for each piece size, then ten in runs against it: two elements to cut
      // at, five run sizes each.
      const WorkbookError error = ParseXml(XmlText(xml, piece_bytes), in_line);
      // Cut at the rows, or at the cells inside them (most runs then end
      // in another row than they start in, and are read in line).
      for (const char* element : {"row", "c"}) {
        for (const std::size_t run_bytes : {1, 10, 100, 1000, 256 << 10}) {
          SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " +
                       std::to_string(piece_bytes) + ", runs of " + std::to_string(run_bytes) +
                       " cut at " + element);
          EventLog in_runs(most_events);
          // The error alone would not do: a run handed on twice or out of order could still end
          // without one, and only the log would show it.
          EXPECT_EQ(ParseXmlInRuns(XmlText(xml, piece_bytes), in_runs, element, run_bytes), error);
          EXPECT_EQ(in_runs.log, in_line.log);
        }
      }
    }
  }
}

// A source's own error counts once the rows before it are handed on, as
// it does in line: a fault or a handler done before it comes first.
TEST(ParseXmlInRuns, ASourcesErrorComesAfterWhatTheRowsBeforeItMet) {
  std::string rows;
  for (int r = 0; r < 2000; ++r) rows += "<row><c><v>" + std::to_string(r) + "</v></c></row>";
  const std::string xml = "<?xml version=\"1.0\"?><worksheet><sheetData>" + rows;
  // Without the fault the rows go on until the source fails. With it, a mismatched end tag stands
  // after 2000 good rows, ahead of the source's error.
  for (const std::string& broken : {std::string(), std::string("<c></row>")}) {
    // A row is six events and the two elements before the rows are two more. A limit of 50 is met
    // at the end of row 8, since 2 + 8 * 6 = 50, and 7000 inside row 1167, both before the fault
    // that follows row 2000.
    for (const std::size_t most_events : {std::size_t(-1), std::size_t{50}, std::size_t{7000}}) {
      const std::string text = xml + broken + rows;
      // Captures text by reference, which lasts as long as the loop body. A refused piece ends it
      // with kNone, so kTooLarge comes only if the reader took every piece.
      const XmlSource failing = [&](const std::function<bool(std::string_view)>& piece) {
        for (std::size_t at = 0; at < text.size(); at += 1000) {
          if (!piece(std::string_view(text).substr(at, 1000))) return WorkbookError::kNone;
        }
        return WorkbookError::kTooLarge;
      };
      EventLog in_line(most_events);
      const WorkbookError error = ParseXml(failing, in_line);
      // With pieces of 1000 bytes, a run of 100 is full after one piece, while one of 5000 gathers
      // several.
      for (const std::size_t run_bytes : {100, 5000}) {
        EventLog in_runs(most_events);
        EXPECT_EQ(ParseXmlInRuns(failing, in_runs, "row", run_bytes), error);
        EXPECT_EQ(in_runs.log, in_line.log);
      }
    }
  }
}

}  // namespace
}  // namespace mirn
