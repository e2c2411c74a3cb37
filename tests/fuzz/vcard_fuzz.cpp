// The card reader against its rules, on random bytes: the first row is the
// headings; every record is CP932 without a NUL and has as many fields as
// there are headings, as the splitter of either mode counts them; there are
// never more records than cards; the encoding and every note are one line
// of UTF-8. And whatever stands between them, a well-formed card before the
// bytes and one after them (behind an END) are read, the first as record 1,
// the last as the last record. Read in blocks of any size, on any number of
// threads, the file gives the same records and notes as read whole; so does
// the file read where it lies, block by block.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields/split_line.h"
#include "core/sheets/vcard.h"
#include "core/text/cp932.h"
#include "core/text/utf8_runs.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kDisplayColumn = 4;  // 表示名

bool IsOneUtf8Line(std::string_view text) {
  return mirn::IsValidUtf8(text) && text.find_first_of("\r\n") == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

// Reads `file` and checks the rules; returns the records' display names.
std::vector<std::string> CheckedDisplayNames(std::string_view file, bool comma_mode) {
  mirn::TableBuilder table(comma_mode);
  const mirn::CardsRead read = mirn::ReadVcards(file, table);
  const mirn::TableText text = std::move(table).Finish();
  FUZZ_CHECK(IsOneUtf8Line(read.encoding_name) && !read.encoding_name.empty());
  FUZZ_CHECK(text.left_out.size() <= text.left_out_count);
  for (const std::string& note : JapaneseTexts(text.left_out)) FUZZ_CHECK(IsOneUtf8Line(note));
  FUZZ_CHECK(text.rows >= 1 && text.rows <= read.cards + 1);
  FUZZ_CHECK(text.columns == mirn::kCardHeadings.size());

  const std::string_view records(text.bytes.data(), text.bytes.size());
  FUZZ_CHECK(records.find('\0') == std::string_view::npos);
  for (std::size_t i = 0, length = 0; i < records.size(); i += length) {
    FUZZ_CHECK(mirn::DecodeCp932(records.substr(i), &length));
  }
  const char separator = comma_mode ? ',' : '\t';
  mirn::FieldList fields;
  std::vector<std::string> names;
  std::size_t row = 0;
  for (std::size_t begin = 0; begin < records.size(); ++row) {
    const std::size_t end = records.find('\n', begin);
    FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view line = records.substr(begin, end - begin);
    mirn::SplitLine(line, separator, fields);
    FUZZ_CHECK(fields.count() == mirn::kCardHeadings.size());
    const std::vector<std::string> values = fields.ToVector();
    if (row == 0) {
      for (std::size_t c = 0; c < values.size(); ++c) {
        FUZZ_CHECK(mirn::Utf8FromCp932(values[c]) == mirn::kCardHeadings[c]);
      }
    } else {
      names.push_back(values[kDisplayColumn]);
    }
    begin = end + 1;
  }
  FUZZ_CHECK(row == text.rows);
  return names;
}

// Reads `file` in blocks of `block_bytes` on `threads` threads: the
// records, the notes and what the reading says of itself.
// Read where the file lies (a file other than UTF-16) when `from_file`.
std::string ReadInBlocks(std::string_view file, bool comma_mode, std::size_t block_bytes,
                         std::size_t threads, bool from_file = false) {
  mirn::TableBuilder table(comma_mode);
  mirn::CardsRead read;
  if (from_file) {
    mirn::CardFile cards;
    cards.begin = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    cards.size = file.size();
    cards.read = [file](std::uint64_t from, std::uint64_t to, std::string* onto) {
      onto->append(file.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
      return true;
    };
    const std::optional<mirn::CardsRead> found =
        mirn::ReadVcardFile(cards, table, {block_bytes, threads});
    FUZZ_CHECK(found.has_value());
    read = *found;
  } else {
    read = mirn::ReadVcards(file, table, {block_bytes, threads});
  }
  const mirn::TableText text = std::move(table).Finish();
  std::string all = std::to_string(read.cards) + " " + read.encoding_name + " " +
                    std::to_string(static_cast<int>(read.encoding)) + " " +
                    std::to_string(text.unmapped_count) + " " +
                    std::to_string(text.left_out_count) + "\n";
  for (const mirn::UnmappedCell& cell : text.first_unmapped) {
    all += std::to_string(cell.row) + " " + std::to_string(cell.column) + " " +
           std::to_string(static_cast<std::uint32_t>(cell.code_point)) + "\n";
  }
  for (const std::string& note : JapaneseTexts(text.left_out)) all += note + "\n";
  return all + std::string(text.bytes.data(), text.bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool comma_mode = (data[0] & 1) == 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckedDisplayNames(bytes, comma_mode);
  // Blocks change nothing of the reading, wherever they are cut.
  const std::string whole = ReadInBlocks(bytes, comma_mode, size, 1);
  FUZZ_CHECK(ReadInBlocks(bytes, comma_mode, 1, 1) == whole);
  FUZZ_CHECK(ReadInBlocks(bytes, comma_mode, 1 + data[0] % 64, 3) == whole);
  // Read where it lies, block by block, the file reads alike.
  if (!bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF")) {
    FUZZ_CHECK(ReadInBlocks(bytes, comma_mode, 1 + data[0] % 64, 3, true) == whole);
    FUZZ_CHECK(ReadInBlocks(bytes, comma_mode, size, 1, true) == whole);
  }

  const std::string framed = "BEGIN:VCARD\r\nFN:first\r\nEND:VCARD\r\n" + std::string(bytes) +
                             "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:last\r\nEND:VCARD\r\n";
  const std::vector<std::string> names = CheckedDisplayNames(framed, comma_mode);
  FUZZ_CHECK(names.size() >= 2);
  FUZZ_CHECK(names.front() == "first");
  FUZZ_CHECK(names.back() == "last");
  return 0;
}
