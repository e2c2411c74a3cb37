/*
 * Turns a note of what a reader left out into one line of text. A compile-time table holds the
 * Japanese wording for each kind, with places such as {1} for the note's values. JapaneseText
 * looks up the wording and hands it to NoteInWording, which swaps a stored encoding number for its
 * name and then fills the places. A caller with another language passes its own wording and naming
 * function to NoteInWording directly.
 */
#include "core/read/left_out_note.h"

#include <array>

#include "core/read/source_reading.h"
#include "core/text/fill_in.h"

namespace mirn {
namespace {

struct Wording {
  LeftOutKind kind;
  std::string_view japanese;
};

// The places and the words several notes share.
#define MIRN_SHEET "シート「{1}」"
// Macros rather than constants, since only adjacent literals join at compile time. This one uses
// up {1} to {3}, so a wording that begins with it takes its own value from {4}, as
// kSharedStringMissing does.
#define MIRN_CELL MIRN_SHEET " {2} 行 {3} 列: "
#define MIRN_REFERENCE MIRN_SHEET " セル「{2}」: "
#define MIRN_CARD "連絡先 {1} 件目 ({2} 行目): "
#define MIRN_CARD_FROM "連絡先 {1} 件目 ({2} 行目から): "
#define MIRN_PLACE_TWICE "同じ場所のセルがもう一つあります。後のものを読みました"
#define MIRN_BELOW_ROWS "1,048,576 行より下のセルは読み込めません"
#define MIRN_RIGHT_OF_COLUMNS "XFD 列より右のセルは読み込めません"

// The numbers in braces follow the order of values listed beside each LeftOutKind, so reordering a
// kind's values means changing its wording too.
constexpr std::array<Wording, static_cast<std::size_t>(LeftOutKind::kCount)> kWordings{{
    {LeftOutKind::kCellReplaced, MIRN_CELL MIRN_PLACE_TWICE},
    {LeftOutKind::kSharedStringMissing, MIRN_CELL "共有文字列 {4} がありません"},
    {LeftOutKind::kSharedStringWithoutIndex, MIRN_CELL "共有文字列の番号がありません"},
    {LeftOutKind::kSharedStringBadIndex, MIRN_CELL "共有文字列の番号「{4}」が読めません"},
    {LeftOutKind::kReferenceUnreadable, MIRN_REFERENCE "セル番地が読めません"},
    {LeftOutKind::kReferenceBelowRows, MIRN_REFERENCE MIRN_BELOW_ROWS},
    {LeftOutKind::kReferenceRightOfColumns, MIRN_REFERENCE MIRN_RIGHT_OF_COLUMNS},
    {LeftOutKind::kRowNumberUnreadable,
     MIRN_SHEET " 行番号「{2}」: 行番号が読めないため、この行のセルは読み込めません"},
    {LeftOutKind::kCellBelowRows, MIRN_CELL MIRN_BELOW_ROWS},
    {LeftOutKind::kCellRightOfColumns, MIRN_CELL MIRN_RIGHT_OF_COLUMNS},
    {LeftOutKind::kFormatNotShown,
     MIRN_SHEET "の {2} 列目 ({3}): 表示形式「{4}」はこのとおりには表示できないため、値をそのまま書き"
                "ました"},
    {LeftOutKind::kStylesUnreadable,
     "styles.xml: 表示形式の一部が読めないため、セルに書かれた文字を使いました"},
    {LeftOutKind::kPlaceReplaced, "{1} 行 {2} 列: " MIRN_PLACE_TWICE},
    {LeftOutKind::kSheetCutShort,
     MIRN_SHEET "は途中で切れています（それより後のセルは読めませんでした）"},
    {LeftOutKind::kCellOutsideTable,
     MIRN_SHEET " {2} 行: {3} 列目のセルは表の外にあるため読みませんでした"},
    {LeftOutKind::kCellRecordDamaged, MIRN_SHEET ": 壊れたセルの記録を読めませんでした"},
    {LeftOutKind::kFormulaRecordDamaged, MIRN_SHEET ": 壊れた数式の記録を読めませんでした"},
    {LeftOutKind::kFormatNotInterpreted,
     MIRN_SHEET " {2} 列: 書式「{3}」を解釈できないため、数値をそのまま書きました"},
    {LeftOutKind::kCellUnreadable, MIRN_CELL "セルの値を読めないため空にしました"},
    {LeftOutKind::kCellTwice, MIRN_CELL "同じセルが二度書かれています（最初の値を使いました）"},
    {LeftOutKind::kLineOutsideCards, "{1} 行目: BEGIN:VCARD の外にある行を読みませんでした"},
    {LeftOutKind::kCardEndBeforeBegin, MIRN_CARD_FROM "{3} 行目の BEGIN:VCARD の前に END:VCARD がありません"},
    {LeftOutKind::kCardEndMissing, MIRN_CARD_FROM "ファイルの終わりまでに END:VCARD がありません"},
    {LeftOutKind::kCardLineWithoutColon, MIRN_CARD "「:」のない行を読みませんでした"},
    {LeftOutKind::kCardSoftBreakAtEnd, MIRN_CARD "quoted-printable の値が行末の「=」で終わっています"},
    {LeftOutKind::kCardBytesNotCp932, MIRN_CARD "シフトJIS (CP932) にないバイトを 〓 にしました"},
    {LeftOutKind::kCardNotBase64, MIRN_CARD "base64 にない文字を読み飛ばしました"},
    {LeftOutKind::kCardBytesNotInCharset, MIRN_CARD "文字コードの表にないバイトを 〓 にしました"},
    {LeftOutKind::kCardCharsetUnknown, MIRN_CARD "文字コードを知らないので、{3} として読みました"},
    {LeftOutKind::kCardCharsetUnknownNamed, MIRN_CARD "文字コード「{3}」を知らないので、{4} として読みました"},
    {LeftOutKind::kCardNotIso2022Jp, MIRN_CARD "ISO-2022-JP として読めない文字を 〓 にしました"},
    {LeftOutKind::kCardNul, MIRN_CARD "NUL 文字を除きました"},
}};

#undef MIRN_SHEET
#undef MIRN_CELL
#undef MIRN_REFERENCE
#undef MIRN_CARD
#undef MIRN_CARD_FROM
#undef MIRN_PLACE_TWICE
#undef MIRN_BELOW_ROWS
#undef MIRN_RIGHT_OF_COLUMNS

// The table is in the order of LeftOutKind, so that a kind is its index.
constexpr bool InKindOrder() {
  for (std::size_t i = 0; i < kWordings.size(); ++i) {
    // A row left out also fails here: the array's size comes from kCount, so the missing last row
    // is zero-filled and its kind 0 differs from its index.
    if (static_cast<std::size_t>(kWordings[i].kind) != i) return false;
  }
  return true;
}
static_assert(InKindOrder());

}  // namespace

// The number is the enum's own, so the round trip through EncodingOfValue holds only while each
// encoding fits in one digit.
std::string EncodingValue(SourceEncoding encoding) {
  return std::to_string(static_cast<int>(encoding));
}

SourceEncoding EncodingOfValue(std::string_view value) {
  // Text that is not exactly one character long counts as 0, which also keeps value[0] from being
  // read on an empty value.
  const int number = value.size() == 1 ? value[0] - '0' : 0;
  // A character below '0' gives a negative number and one past the last encoding a number too
  // high; both fall back to kCp932.
  return number >= 0 && number <= static_cast<int>(SourceEncoding::kUtf16Be)
             ? static_cast<SourceEncoding>(number)
             : SourceEncoding::kCp932;
}

std::size_t EncodingValueOf(LeftOutKind kind) {
  switch (kind) {
    // Card number and line come first, so the encoding is third, or fourth where the charset's
    // name precedes it. A new kind that carries an encoding needs a case here, or its bare number
    // appears in the text.
    case LeftOutKind::kCardCharsetUnknown: return 3;
    case LeftOutKind::kCardCharsetUnknownNamed: return 4;
    default: return 0;
  }
}

std::string_view JapaneseWording(LeftOutKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // kCount itself equals the table's size, so it gets an empty wording.
  return index < kWordings.size() ? kWordings[index].japanese : std::string_view();
}

std::string NoteInWording(const LeftOutNote& note, std::string_view wording,
                          std::string (*encoding_name)(SourceEncoding)) {
  const std::size_t encoding_at = EncodingValueOf(note.kind);
  std::vector<std::string> shown = note.values;
  // Positions count from 1, with 0 for no encoding; a note with too few values is left as it is.
  if (encoding_at > 0 && encoding_at <= shown.size()) {
    shown[encoding_at - 1] = encoding_name(EncodingOfValue(shown[encoding_at - 1]));
  }
  // The views point into `shown`, so they are taken only after the encoding's name has replaced
  // its number.
  const std::vector<std::string_view> values(shown.begin(), shown.end());
  return FillIn(wording, values);
}

std::string JapaneseText(const LeftOutNote& note) {
  return NoteInWording(note, JapaneseWording(note.kind), EncodingName);
}

std::vector<std::string> JapaneseTexts(const std::vector<LeftOutNote>& notes) {
  std::vector<std::string> texts;
  texts.reserve(notes.size());
  for (const LeftOutNote& note : notes) texts.push_back(JapaneseText(note));
  return texts;
}

}  // namespace mirn
