/*
 * Reads cell references and row numbers into positions counted from 0, and writes positions and
 * quoted text back out for notes. Both readers parse through ReadRow and then judge the result
 * with Bounded, so a place beyond the sheet still has its position written. On kUnreadable the
 * outputs keep what they held.
 */
#include "core/sheets/sheet_places.h"

namespace mirn {
namespace {

// Counts on without wrapping: a number past every sheet stays past it.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

CellPlace Bounded(std::uint64_t row, std::uint64_t column) {
  return row < kSheetRows && column < kSheetColumns ? CellPlace::kWithin : CellPlace::kBeyond;
}

// The digits from `i` to the end as a row from 0; false for none, another
// character, or row 0.
bool ReadRow(std::string_view text, std::size_t i, std::uint64_t* row) {
  if (i == text.size()) return false;
  std::uint64_t number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Once at 2^62 the number meets this test again at the next digit, so a long run of digits
    // cannot wrap round to a small row.
    number = number >= kSaturated / 10 ? kSaturated
                                       : number * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (number == 0) return false;
  *row = number - 1;
  return true;
}

}  // namespace

CellPlace CellReference(std::string_view reference, std::uint64_t* row, std::uint64_t* column) {
  std::size_t i = 0;
  std::uint64_t letters = 0;
  for (; i < reference.size(); ++i) {
    const char c = reference[i];
    const int letter = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' : -1;
    if (letter < 0) break;
    // Letters count from 1, with no zero digit: AB is 1 * 26 + 2 = 28, which is column 27 from 0.
    letters = letters >= kSaturated / 26 ? kSaturated
                                         : letters * 26 + static_cast<unsigned>(letter + 1);
  }
  // With at least one letter required, `letters` is 1 or more and the subtraction below cannot
  // wrap.
  if (i == 0 || !ReadRow(reference, i, row)) return CellPlace::kUnreadable;
  *column = letters - 1;
  return Bounded(*row, *column);
}

CellPlace RowNumber(std::string_view number, std::uint64_t* row) {
  if (!ReadRow(number, 0, row)) return CellPlace::kUnreadable;
  return Bounded(*row, 0);
}

std::string ColumnLetters(std::uint64_t column) {
  std::string letters;
  // Takes 1 off before dividing, as no letter stands for zero: column 27 starts at n = 28, gives
  // B, then n = 1 gives A.
  for (std::uint64_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

std::string CutForNote(std::string_view text) {
  constexpr std::size_t kMostShown = 40;
  if (text.size() <= kMostShown) return std::string(text);
  std::size_t cut = kMostShown;
  // Not inside a character: a UTF-8 continuation byte is 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

LeftOutNote CellNote(LeftOutKind kind, std::string_view sheet, std::uint64_t row,
                     std::uint64_t column, std::vector<std::string> more) {
  LeftOutNote note{kind, {std::string(sheet), std::to_string(row + 1), ColumnLetters(column)}};
  for (std::string& value : more) note.values.push_back(std::move(value));
  return note;
}

}  // namespace mirn
