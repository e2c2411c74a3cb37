/*
 * Keeps the command's texts in two languages and turns lines worded in Japanese into the language
 * of the messages. One catalogue, indexed by message id, serves both ways: Say looks an entry up
 * by id and fills its placeholders, while InMessageLanguage matches a finished Japanese line
 * against the Japanese patterns, takes the values out and fills them into the English one. The
 * language is a single variable for the whole program, English until SetMessageLanguage is called,
 * so that call belongs before the first message. The wording of reader's notes and of the check
 * report is chosen by a language passed in instead.
 */
#include "cli/messages.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cli/reading_notes.h"
#include "core/convert/source_check.h"
#include "core/platform/file_error.h"
#include "core/read/left_out_note.h"
#include "core/text/fill_in.h"
#include "core/commands/read_source_file.h"

namespace mirn {
namespace {

// What a destination kind cannot hold, in English, in the lines of the
// messages and of the check report alike.
#define MIRN_NAME_UNSPLIT_EN \
  "names without a space between family and given name (vCard's N holds the family name only): "
// Macros rather than constants, because the compiler joins only adjacent literals and the report's
// words need "{1}" put straight behind. The text ends in a colon and a space since a count follows
// directly: 3 gives "...(written to vCard as they stand): 3". In kKindLimit the same text fills
// {1} and the count {2}.
#define MIRN_POSTAL_NOT_SEVEN_EN \
  "postal codes that are not seven digits (written to vCard as they stand): "
#define MIRN_UNDEFINED_BYTES_EN \
  "values with bytes Shift-JIS does not define (they become unreadable characters): "

// The windows' texts keep their words in Japanese; the English is ours.
constexpr std::array<CatalogueEntry, static_cast<std::size_t>(Msg::kCount)> kCatalogue{{
    {Msg::kSeeHelp, "see mirn-convert --help", "詳しくは mirn-convert --help"},
    {Msg::kUnknownOption, "unknown option: {1}", "{1} というオプションはありません"},
    {Msg::kNeedsValue, "{1} needs a value", "{1} には値が要ります"},
    {Msg::kColumnsNeedsList, "--columns needs a list", "--columns には列の並びが要ります"},
    {Msg::kNamesNotCp932, "--names: not a name CP932 can hold: {1}",
     "--names: シフトJIS で表せない名前です: {1}"},
    {Msg::kNamesTooLong, "--names: longer than 10 bytes of CP932: {1}",
     "--names: シフトJIS で 10 バイトを超える名前です: {1}"},
    {Msg::kJoinSepNotCp932, "--join-sep: not a text CP932 can hold: {1}",
     "--join-sep: シフトJIS で表せない文字列です: {1}"},
    {Msg::kJoinSepLineBreak, "--join-sep: a line break or NUL cannot separate values",
     "--join-sep: 改行と NUL 文字は区切りにできません"},
    {Msg::kToNotAKind, "--to: \"{1}\" is not mrs, vcard, vcard21 or csv-utf8",
     "--to: \"{1}\" は mrs、vcard、vcard21、csv-utf8 のどれでもありません"},
    {Msg::kListSheetsAlone, "--list-sheets takes a SOURCE only",
     "--list-sheets には SOURCE だけを指定してください"},
    {Msg::kListColumnsAlone, "--list-columns takes a SOURCE and the options of reading only",
     "--list-columns には SOURCE と読み込みのオプションだけを指定してください"},
    {Msg::kJoinSepIsForColumns, "--join-sep is for --columns",
     "--join-sep は --columns と一緒に指定してください"},
    {Msg::kNotAStep, "--columns: \"{1}\" is not a step ({2})",
     "--columns: \"{1}\" は整える手順 ({2}) ではありません"},
    {Msg::kListFormatsAlone, "--list-formats takes only --settings",
     "--list-formats と一緒に指定できるのは --settings だけです"},
    {Msg::kColumnsOrFormat, "give either --columns or --format",
     "--columns と --format はどちらか一方だけを指定してください"},
    {Msg::kSettingsIsForFormat, "--settings is for --format or --list-formats",
     "--settings は --format か --list-formats と一緒に指定してください"},
    {Msg::kCheckOneSource, "--check takes a SOURCE only", "--check には SOURCE だけを指定してください"},
    {Msg::kSourceAndDest, "give a SOURCE and a DEST", "SOURCE と DEST を指定してください"},
    {Msg::kRulesNotARule, "--rules: not mirn, sheet or auto: {1}",
     "--rules: mirn、sheet、auto のどれでもありません: {1}"},
    {Msg::kSheetNeedsName, "--sheet needs a sheet name or number",
     "--sheet にはシートの名前か番号が要ります"},
    {Msg::kEncodingNotAnEncoding, "--encoding: not auto, cp932, utf-8, utf-16le or utf-16be: {1}",
     "--encoding: auto、cp932、utf-8、utf-16le、utf-16be のどれでもありません: {1}"},
    {Msg::kTooManyNames, "--names: {1} names for {2} items", "--names: 項目 {2} 個に名前が {1} 個あります"},
    {Msg::kSheetOfNoWorkbook, "--sheet: {1} is not a workbook (.xlsx, .ods, .xls)",
     "--sheet: {1} はブック (.xlsx、.ods、.xls) ではありません"},
    {Msg::kColumnsNotNumbers, "--columns: not a list of columns 1-99 or -, each with +C and :STEP: {1}",
     "--columns: 1-99 か - の列 (それぞれ +C と :STEP を付けられます) の並びではありません: {1}"},
    {Msg::kColumnsNotAColumn, "--columns: \"{1}\" is not a column number, - or a heading",
     "--columns: \"{1}\" は列の番号でも - でも見出しでもありません"},
    {Msg::kHeadingsOfSource, "headings of the source:", "変換元の見出し:"},
    {Msg::kStoredFormats, "stored formats:", "登録されている書式:"},
    {Msg::kNoneListed, " none", " なし"},
    {Msg::kNoFormatNamed, "no format named \"{1}\"", "\"{1}\" という名前の書式はありません"},
    {Msg::kFormatWithoutItems, "the format \"{1}\" has no items (its key {2} is missing); nothing was written",
     "書式 \"{1}\" には項目がありません（キー {2} がありません）。何も書き込みませんでした"},
    {Msg::kFormatRecipesUnreadable,
     "the format \"{1}\" has joins and steps that cannot be read (its key {2} of [{3}]); nothing "
     "was written",
     "書式 \"{1}\" の列のつなぎ方と整える手順が読めません（[{3}] のキー {2}）。何も書き込みません"
     "でした"},
    {Msg::kOntoSource, "the destination is the source file itself; nothing was written",
     "変換先が変換元ファイルそのものです。何も書き込みませんでした"},
    {Msg::kOntoOwnFile, "the destination is {1}; nothing was written",
     "変換先が{1}です。何も書き込みませんでした"},
    {Msg::kOwnSettingsFile, "the settings file", "設定ファイル"},
    {Msg::kOwnSettingsBackup, "the settings file's backup", "設定ファイルの控え"},
    {Msg::kOwnSettingsLock, "the settings file's lock", "設定ファイルのロック"},
    {Msg::kOwnStateFile, "the state file", "状態ファイル"},
    {Msg::kNotAWorkbook, "not a workbook (.xlsx, .ods, .xls)", "ブック (.xlsx、.ods、.xls) ではありません"},
    {Msg::kWideRecordOne,
     "warning: record 1 has {1} fields; the items stop at column {2}, leaving out {3} of them "
     "(give --columns to choose others)",
     "警告: 1 件目の項目は {1} 個です。項目は {2} 列目までで、{3} 個は除きました（ほかの列を選ぶ"
     "には --columns を指定してください）"},
    {Msg::kNoSettingsFile, "no settings file here (no formats stored)",
     "設定ファイルがありません（登録された書式はありません）"},
    {Msg::kTooManyFormats, "warning: more than {1} formats are described; only the first {1} are read",
     "警告: {1} より多くの書式が書かれています。最初の {1} 個だけを読みました"},
    {Msg::kFormatListDamaged,
     "warning: the list of formats is damaged; only the formats before the damage are read",
     "警告: 書式の一覧が壊れています。壊れた所より前の書式だけを読みました"},
    {Msg::kUnplacedLines, "warning: lines that are not in the layout of the formats are left out",
     "警告: 書式の形に合わない行は除きました"},
    {Msg::kSettingsNotText,
     "warning: {1} is not Shift-JIS (CP932) text; the formats are read as far as they read",
     "警告: {1} はシフトJIS (CP932) のテキストではありません。読める所まで書式を読みました"},
    {Msg::kSettingsNotRegular, "the settings file is not a regular file",
     "設定ファイルが通常のファイルではありません"},
    {Msg::kSettingsUnreadable, "cannot read the settings file", "設定ファイルを読めません"},
    {Msg::kReadAsEncoding, "read as {1} (--encoding changes it)",
     "文字コード {1} として読みました（--encoding で変えられます）"},
    {Msg::kReadByRules, "read by {1} (--rules mirn for Mirn's own)",
     "{1} で読みました（--rules mirn で Mirn の規則）"},
    {Msg::kSplitAtTabs, "record 1 is split at TABs, so every record was split at its TABs",
     "1 行目が TAB で区切られているので、TAB で区切りました"},
    {Msg::kJoinedRecords,
     "records with line breaks in values, each made one line, the line breaks becoming spaces: "
     "{1}",
     "改行を含む値のあるレコード {1} 件を、改行を空白に置き換えて 1 行にしました"},
    {Msg::kLooksLikeHeadings, "record 1 looks like headings (give --header if it is)",
     kLooksLikeHeadingsHint},
    {Msg::kFormatKind, "the format \"{1}\" keeps the kind {2}: DEST is written so (--to chooses another)",
     "書式「{1}」は書き込む形式 {2} を保存しています。その形式で書き込みます（ほかの形式は --to で指定）"},
    {Msg::kOddQuotesAdvice, "if values hold line breaks, give --rules sheet or --join-quoted-lines",
     kOddQuotesHint},
    {Msg::kOddQuotes,
     "warning: records with an odd number of double quotes (\"): {1} (the first is record {2}); {3}",
     "警告: 引用符 (\") の数が奇数のレコードが {1} 件あります（最初は {2} 件目）。{3}"},
    {Msg::kWarning, "warning: {1}", "警告: {1}"},
    {Msg::kKindLimit, "warning: {1}{2} (the first is item {4} of record {3})",
     "警告: {1}{2} 件（最初は {3} 件目の {4} 番目の項目）"},
    {Msg::kEncodingCp932, "Shift-JIS (CP932)", "シフトJIS (CP932)"},
    {Msg::kEncodingUtf8Bom, "UTF-8 (with a byte-order mark)", "UTF-8 (BOM 付き)"},
    {Msg::kMirnRules, "Mirn's own rules", kMirnRulesName},
    {Msg::kSheetRules, "the spreadsheets' rules (RFC 4180)", kSheetRulesName},
    {Msg::kHelpDescription,
     "\n"
     "Converts SOURCE (comma- or TAB-separated; CP932, or UTF-8 or UTF-16 read\n"
     "into CP932; or a workbook .xlsx, .ods, .xls, or vCard contacts .vcf, told\n"
     "by the file's content) into DEST, one line per record, every value in\n"
     "double quotes, separated by commas, CR LF line ends (or, with --to, into\n"
     "contact cards or a UTF-8 CSV).\n"
     "DEST is replaced without a question; a DEST that is SOURCE itself, the\n"
     "settings file, its .bak or .lock, or the state file is refused.\n"
     "\n",
     "\n"
     "SOURCE (カンマ区切りか TAB 区切りで、CP932、または CP932 に変換して読む\n"
     "UTF-8・UTF-16。あるいはブック .xlsx、.ods、.xls か vCard 連絡先 .vcf で、\n"
     "種類はファイルの中身で判断) を DEST に変換します。1 件 1 行で、すべての値を\n"
     "ダブルクォートで囲んでカンマで区切り、改行は CR LF です (--to を付けると\n"
     "連絡先か UTF-8 の CSV)。\n"
     "DEST は確認なしで置き換えます。SOURCE そのもの、設定ファイルとその .bak・\n"
     ".lock、状態ファイルに当たる DEST は断ります。\n"
     "\n"},
    {Msg::kHelpOptions, "Options:\n", "オプション:\n"},
    {Msg::kHelpTail,
     "\n"
     "SOURCE - reads standard input, DEST - writes standard output (so do\n"
     "/dev/stdin, /dev/stdout, /dev/fd/N); a FIFO is refused.\n"
     "\n"
     "Exit status: 0 written without warnings; 1 written with warnings (values\n"
     "written empty for records short of a column, characters written as 〓,\n"
     "values a --to kind cannot hold as they stand, written as they stood,\n"
     "places of a damaged workbook or card file that could not be read, fields\n"
     "of record 1 past column 99 left out of the items);\n"
     "2 nothing written (a wrong command line, a format name that is not stored,\n"
     "a source or settings file that cannot be read, a destination that cannot\n"
     "be written, which is then left untouched, or memory that ran out).\n"
     "\n"
     "The messages and this help are Japanese when the first of LC_ALL,\n"
     "LC_MESSAGES and LANG that is set starts with ja, English otherwise.\n",
     "\n"
     "SOURCE が - なら標準入力を読み、DEST が - なら標準出力に書きます\n"
     "(/dev/stdin、/dev/stdout、/dev/fd/N も同じ)。FIFO は断ります。\n"
     "\n"
     "終了ステータス: 0 警告なしで書き込んだ。1 警告付きで書き込んだ (列の足りない\n"
     "レコードの値を空で書いた、文字を 〓 で書いた、--to の形式がそのままでは\n"
     "表せない値をそのまま書いた、壊れたブックか連絡先ファイルに読めない箇所が\n"
     "あった、1 件目の 100 列目から後のフィールドを項目から除いた)。\n"
     "2 何も書き込まなかった (コマンド行の誤り、登録されていない書式名、読めない\n"
     "変換元か設定ファイル、書き込めない変換先 (元のまま残します)、メモリ不足)。\n"
     "\n"
     "メッセージとこのヘルプは、LC_ALL、LC_MESSAGES、LANG のうち最初に設定されて\n"
     "いるものが ja で始まれば日本語、そうでなければ英語です。\n"},
    {Msg::kProgressOfTotal, "{1} / {2} records ({3}%)", "{1} / {2} 件 ({3}%)"},
    {Msg::kProgressSoFar, "{1} records ({2}%)", "{1} 件 ({2}%)"},
    {Msg::kStandardInput, "standard input", "標準入力"},
    {Msg::kStandardOutput, "standard output", "標準出力"},
    {Msg::kStandardError, "standard error", "標準エラー出力"},
    {Msg::kNotWritten, "could not be written", "書き込めませんでした。"},
    {Msg::kCannotOpen, "cannot open the file", kCannotOpenMessage},
    {Msg::kCannotRead, "cannot read the file to its end", kCannotReadMessage},
    {Msg::kOutOfMemory, "out of memory", kOutOfMemoryMessage},
    {Msg::kNoFileName, "no file name was given", "ファイル名が指定されていません。"},
    {Msg::kWorkbookDamaged, "the workbook is damaged or of a form that cannot be read",
     "ブックが壊れているか、読み込めない形式です。"},
    {Msg::kWorkbookEncrypted,
     "a workbook protected by a password cannot be read: save it without the password, then "
     "convert it",
     "パスワードで保護されたブックは読み込めません。パスワードを外して保存してから変換してください。"},
    {Msg::kWorkbookTooLarge, "the workbook's content would grow too large unpacked; it is not read",
     "ブックの中身が展開すると大きくなりすぎるため、読み込みません。"},
    {Msg::kWorkbookNoSheet, "the workbook has no such sheet", "ブックに指定のシートがありません。"},
    {Msg::kWorkbookNoSheetNamed, "the workbook has no sheet \"{1}\"",
     "ブックに指定のシートがありません。「{1}」"},
    {Msg::kWorkbookSheets, "sheets:", "シート:"},
    {Msg::kWorkbookUnsupported,
     "this .xls file cannot be read: save it as .xlsx in a spreadsheet program, then convert it",
     "この .xls ファイルは読み込めません。表計算ソフトで .xlsx 形式で保存してから変換してください。"},
    {Msg::kUnmapped,
     "the source holds characters Shift-JIS cannot hold; they are read as 〓",
     "変換元ファイルに、シフトJIS で表せない文字があります。〓 に置き換えて読み込みます。"},
    {Msg::kUnmappedCount, "characters not in Shift-JIS (read as 〓): {1}",
     "シフトJIS にない文字 (〓 に置き換え): {1}"},
    {Msg::kUnmappedPlace, "  record {1} field {2} {3}", "  {1} 件目 {2} 列目 {3}"},
    {Msg::kUnmappedInHeadings, "  heading line field {1} {2}", "  見出し行 {1} 列目 {2}"},
    {Msg::kMoreCharacters, "  {1} more", "  ほか {1} 文字"},
    {Msg::kMorePlaces, "  {1} more", "  ほか {1} 件"},
    {Msg::kDestNotComplete, "the destination could not be written to its end",
     "変換先に最後まで書き込めませんでした。"},
    {Msg::kDestNotReplaced, "the destination file was not replaced (it is as it was)",
     "変換先ファイルは置き換えませんでした（元のままです）。"},
    {Msg::kDestNotMade, "the destination file was not made", "変換先ファイルは作成しませんでした。"},
    {Msg::kMissingColumns,
     "records short of a column: {1} (the first is column {3} of line {2}); the values were "
     "written empty",
     "{1} 件のレコードで列が不足しています（最初は {2} 行目の {3} 列目）。空の値を書き込みました。"},
    {Msg::kLimitNameUnsplit, MIRN_NAME_UNSPLIT_EN,
     KindLimitHeadline(LayoutLimit::kNameUnsplit)},
    {Msg::kLimitPostalNotSeven, MIRN_POSTAL_NOT_SEVEN_EN,
     KindLimitHeadline(LayoutLimit::kPostalNotSeven)},
    {Msg::kLimitUndefinedBytes, MIRN_UNDEFINED_BYTES_EN,
     KindLimitHeadline(LayoutLimit::kUndefinedBytes)},
    // A reason of the system we have no Japanese words for: its own.
    {Msg::kSystemReason, "{1}", "ファイルの操作に失敗しました（{1}）。"},
}};

// The table is in the order of Msg, so that an id is its index.
constexpr bool InIdOrder() {
  // The array's size is Msg::kCount, so an entry too many does not compile. An entry left out
  // moves those after it one place forward, and their ids then differ from their indexes.
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
  }
  return true;
}
// Checked while compiling: two entries swapped, or a new id placed elsewhere in the enumeration
// than in the table, stop the build. Say depends on it, as it indexes the table by id without
// looking at the entry's own id.
static_assert(InIdOrder());

// The reader's notes in English, in the order of LeftOutKind.
#define MIRN_SHEET_EN "sheet \"{1}\""
#define MIRN_CARD_EN "contact {1} (line {2}"
// These lines carry no id, so position alone ties a line to its kind. A new LeftOutKind needs its
// line at the same place here, or the lines after it describe the wrong kinds. The numbers in the
// braces are the values of the note in the order the reader gives them, so they must mean the same
// as in the Japanese wording of that kind.
constexpr std::array<std::string_view, static_cast<std::size_t>(LeftOutKind::kCount)> kEnglishNotes{{
    MIRN_SHEET_EN " row {2} column {3}: another cell stands at the same place; the later one was read",
    MIRN_SHEET_EN " row {2} column {3}: there is no shared string {4}",
    MIRN_SHEET_EN " row {2} column {3}: the number of the shared string is missing",
    MIRN_SHEET_EN " row {2} column {3}: the number of the shared string \"{4}\" cannot be read",
    MIRN_SHEET_EN " cell \"{2}\": the cell reference cannot be read",
    MIRN_SHEET_EN " cell \"{2}\": cells below row 1,048,576 cannot be read",
    MIRN_SHEET_EN " cell \"{2}\": cells right of column XFD cannot be read",
    MIRN_SHEET_EN " row number \"{2}\": the row number cannot be read, so the row's cells cannot be read",
    MIRN_SHEET_EN " row {2} column {3}: cells below row 1,048,576 cannot be read",
    MIRN_SHEET_EN " row {2} column {3}: cells right of column XFD cannot be read",
    MIRN_SHEET_EN " column {2} ({3}): the number format \"{4}\" cannot be shown as it says; the value "
                  "was written as it stands",
    "styles.xml: some number formats cannot be read; the texts written in the cells were used",
    "row {1} column {2}: another cell stands at the same place; the later one was read",
    MIRN_SHEET_EN " is cut short (the cells after the cut could not be read)",
    MIRN_SHEET_EN " row {2}: the cell of column {3} lies outside the table and was not read",
    MIRN_SHEET_EN ": a damaged cell record could not be read",
    MIRN_SHEET_EN ": a damaged formula record could not be read",
    MIRN_SHEET_EN " column {2}: the number format \"{3}\" cannot be interpreted; the number was "
                  "written as it stands",
    MIRN_SHEET_EN " row {2} column {3}: the cell's value cannot be read and was left empty",
    MIRN_SHEET_EN " row {2} column {3}: the same cell is written twice (the first value was used)",
    "line {1}: a line outside BEGIN:VCARD was not read",
    "contact {1} (from line {2}): there is no END:VCARD before the BEGIN:VCARD of line {3}",
    "contact {1} (from line {2}): there is no END:VCARD before the end of the file",
    MIRN_CARD_EN "): a line without \":\" was not read",
    MIRN_CARD_EN "): a quoted-printable value ends with \"=\" at the end of its line",
    MIRN_CARD_EN "): bytes not in Shift-JIS (CP932) became 〓",
    MIRN_CARD_EN "): characters not of base64 were skipped",
    MIRN_CARD_EN "): bytes not in the charset's table became 〓",
    MIRN_CARD_EN "): the charset is not known, so the value was read as {3}",
    MIRN_CARD_EN "): the charset \"{3}\" is not known, so the value was read as {4}",
    MIRN_CARD_EN "): characters that cannot be read as ISO-2022-JP became 〓",
    MIRN_CARD_EN "): NUL characters were taken out",
}};
#undef MIRN_SHEET_EN
#undef MIRN_CARD_EN

// Gives the pattern with its placeholders still in it. It is a function of its own because the
// report's words hold it as note_wording, besides its use in NoteWording. The kind must be below
// kCount, as the index is not checked.
std::string_view EnglishNote(LeftOutKind kind) { return kEnglishNotes[static_cast<std::size_t>(kind)]; }

// Asks for English by name and not for the current language: the function is part of the English
// report words, which must stay English whatever SetMessageLanguage was given. The two encodings
// with words of their own come from the catalogue; the others keep the name EncodingName gives
// them.
std::string EnglishEncoding(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: return Say(Language::kEnglish, Msg::kEncodingCp932);
    case SourceEncoding::kUtf8Bom: return Say(Language::kEnglish, Msg::kEncodingUtf8Bom);
    default: return EncodingName(encoding);
  }
}

// Two wordings cover all the values: kSheet has its own, and whatever else is passed reads as
// Mirn's own rules. A further set of rules would need a case here to be named rightly.
std::string EnglishRules(SourceRules rules) {
  return Say(Language::kEnglish, rules == SourceRules::kSheet ? Msg::kSheetRules : Msg::kMirnRules);
}

// Plain text has no name, so kText gives an empty string, which a caller can take as "no kind to
// show".
std::string_view EnglishKind(SourceKind kind) {
  switch (kind) {
    case SourceKind::kText: return "";
    case SourceKind::kXlsx: return "Excel workbook (.xlsx)";
    case SourceKind::kOds: return "OpenDocument spreadsheet (.ods)";
    case SourceKind::kXls: return "Excel 97-2003 workbook (.xls)";
    case SourceKind::kVcard: return "vCard contacts (.vcf)";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // warns about unhandled enumerators points here when a kind is added.
  return "";
}

// The designated initializers must follow the order in which ReportWords declares its members, or
// this does not compile. The entries are patterns for numbered values, except for the functions
// near the end, which word a value that is itself an enumerator. The entries of kind_limits are
// the catalogue's texts with "{1}" joined on, so both places change together when a macro does.
const ReportWords kEnglishReportWords = {
    .file_kind = "kind of file: {1}",
    .file_kind_sheet = "kind of file: {1}, sheet: {2}",
    .encoding = "encoding: {1}",
    .rules = "splitting rules: {1}",
    .records = "records: {1}",
    .joined = "records joined over line breaks in values: {1}",
    .field_counts = "fields: least {1}, most common {2}, most {3}",
    .other_width = "records whose field count is not {1}: {2}",
    .too_wide = "records of more than 99 columns (at most {1} fields): the columns from 100 on "
                "cannot be converted",
    .short_records = "records without an assigned column: {1}",
    .odd_quotes = "records with an odd number of double quotes (\"): {1}",
    .unclosed_quotes = "records with a double quote (\") that does not close: {1}",
    .bad_postal = "values that do not make a postal code (123-4567): {1}",
    .bad_postal7 = "values that do not make a postal code (1234567): {1}",
    .bad_phone = "phone numbers not of 10 or 11 digits: {1}",
    .empty_name = "records with an empty name: {1}",
    .repeated = "records with the name and address of an earlier record: {1}",
    .kind_limits = {MIRN_NAME_UNSPLIT_EN "{1}", MIRN_POSTAL_NOT_SEVEN_EN "{1}",
                    MIRN_UNDEFINED_BYTES_EN "{1}"},
    .unmapped = "characters not in Shift-JIS (read as 〓): {1}",
    .left_out = "places that could not be read, or not as they stand: {1}",
    .clean = "nothing to report.",
    .record = "record {1}",
    .heading_line = "the heading line",
    .width_place = "  {1}: field count {2}",
    .short_place = "  {1}: no column {2}",
    .field_place = "  {1} field {2}",
    .item_place = "  {1} item {2}",
    .repeated_place = "  {1}: the same as record {2}",
    .unmapped_place = "  {1} field {2} {3} ({4})",
    .left_out_place = "  {1}",
    .more_places = "  {1} more",
    .more_characters = "  {1} more",
    .encoding_name = EnglishEncoding,
    .rules_name = EnglishRules,
    .kind_name = EnglishKind,
    .note_wording = EnglishNote,
    .charsets = {.separator = ", ", .transfers = "{1} ({2})", .partly = "partly {1}",
                 .encoding_name = EnglishEncoding},
};


// Read by Say without a language, by InMessageLanguage and by ReasonInMessageLanguage, and through
// Say by the notes on the settings file. It is a plain variable with no lock, so it must not be
// changed while another thread may be wording a message.
Language current_language = Language::kEnglish;

// An empty variable counts as unset, so LC_ALL="" lets the next one decide. The result is meant
// for a comparison with null.
const char* Set(const char* value) { return value != nullptr && *value != '\0' ? value : nullptr; }

// The values of `text` where `pattern` has its placeholders, when `text` is
// `pattern` with values in them. A placeholder takes the least it can; the
// last one takes the rest.
std::optional<std::vector<std::string>> Match(std::string_view pattern, std::string_view text) {
  // Pairs of placeholder number and value, in the order they stand in the Japanese, which need not
  // be 1, 2, 3: the pattern of kTooManyNames has {2} before {1}.
  std::vector<std::pair<int, std::string>> found;
  std::size_t at = 0;  // in text
  int pending = 0;     // a placeholder waiting for the next literal
  // One round takes the literal up to the next placeholder and then that placeholder. With "{1} /
  // {2} 件 ({3}%)" and "5 / 20 件 (25%)", the first literal is empty and 1 becomes pending; " / " is
  // found behind "5", " 件 (" behind "20" and "%)" behind "25", which gives 5, 20 and 25.
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('{');
    // A placeholder is exactly a brace, one digit from 1 to 9 and a closing brace. The size is
    // tested first so that the digit and the closing brace are not read past the end of the
    // pattern. With any other brace the whole rest of the pattern is taken as literal text.
    const bool placeholder = open != std::string_view::npos && open + 2 < pattern.size() &&
                             pattern[open + 2] == '}' && pattern[open + 1] >= '1' &&
                             pattern[open + 1] <= '9';
    const std::string_view literal = pattern.substr(0, placeholder ? open : pattern.size());
    if (pending != 0) {
      // The first place where the literal occurs ends the value, which is what makes a placeholder
      // take the least it can. Two placeholders side by side have an empty literal between them:
      // the first gets an empty value and the second what follows.
      const std::size_t end = literal.empty() ? at : text.find(literal, at);
      if (end == std::string_view::npos) return std::nullopt;
      found.emplace_back(pending, std::string(text.substr(at, end - at)));
      at = end;
      pending = 0;
    } else if (text.substr(at, literal.size()) != literal) {
      // Comes up in the first round alone, since in later rounds a placeholder is pending. The
      // text has to begin with the words the pattern begins with.
      return std::nullopt;
    }
    // The literal has been found at this position, so `at` never passes the end of the text and
    // the substr calls cannot throw.
    at += literal.size();
    if (!placeholder) {
      pattern = {};
      break;
    }
    // The value is not known yet: its end is where the next literal starts, or the end of the text
    // if the pattern stops here.
    pending = pattern[open + 1] - '0';
    pattern.remove_prefix(open + 3);
  }
  // The pattern ended with a placeholder, so no literal limits it and it takes all that is left,
  // even nothing.
  if (pending != 0) {
    found.emplace_back(pending, std::string(text.substr(at)));
    at = text.size();
  }
  // Text left over means another message. Without this test "設定ファイル" would match "設定ファイルの控え", and
  // the settings file's backup would be called the settings file, whose entry comes first in the
  // catalogue.
  if (at != text.size()) return std::nullopt;
  // Nine values are returned however many the pattern has, the absent ones empty, so a caller may
  // index 0 to 8 without asking. When a number stands twice in a pattern, as {1} in
  // kTooManyFormats, the later value is kept.
  std::vector<std::string> values(9);
  for (auto& [number, value] : found) values[static_cast<std::size_t>(number - 1)] = value;
  return values;
}

// The English of a FileError whose Japanese is `japanese`: our own
// conditions and the system's reasons, as FileError words them both.
std::optional<std::string> EnglishReason(const std::string& japanese) {
  // Not found is compared in its wording for opening a file, which the loops below do not try, as
  // they compare with Japanese().
  if (japanese == FileErrorOf(ENOENT).JapaneseForOpening()) return FileErrorOf(ENOENT).English();
  // Walks the numbers of our own codes, so these must stay consecutive, and a new one must lie
  // between kNotRegularFile and kLastOwnCode to be found here.
  for (int code = static_cast<int>(FileErrorCode::kNotRegularFile);
       code <= static_cast<int>(kLastOwnCode); ++code) {
    const FileError error = OwnFileError(static_cast<FileErrorCode>(code));
    if (error.Japanese() == japanese) return error.English();
  }
  // There is no table from the words back to the number, so each errno is worded in Japanese and
  // compared; Linux's own numbers end below 256. If two share a wording, the lower number gives
  // the English. This is slow next to a lookup, but comes up only for a line the catalogue did not
  // match.
  for (int errnum = 1; errnum < 256; ++errnum) {
    const FileError error = FileErrorOf(errnum);
    if (error.Japanese() == japanese) return error.English();
  }
  // Not a reason known here; the caller decides what to show.
  return std::nullopt;
}

}  // namespace

// The first variable that is set decides alone, even when it is not Japanese: LC_ALL=en_US.UTF-8
// with LANG=ja_JP.UTF-8 gives English, while an empty LC_ALL with the same LANG gives Japanese.
// The values come as arguments, so the choice can be tried without touching the environment. Null
// stands for a variable that does not exist.
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // Has to come before the string_view below, which must not be built from a null pointer.
    if (Set(value) == nullptr) continue;
    // Two letters are compared, so "ja", "ja_JP.UTF-8" and "ja_JP.eucJP" are alike, and "C" or
    // "POSIX" is English. The comparison minds the case of the letters.
    return std::string_view(value).starts_with("ja") ? Language::kJapanese : Language::kEnglish;
  }
  return Language::kEnglish;
}

// Works the language out but does not store it: it takes effect when the result is handed to
// SetMessageLanguage.
Language LanguageOfEnvironment() {
  return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void SetMessageLanguage(Language language) { current_language = language; }
Language MessageLanguage() { return current_language; }

// A view of the static table, valid as long as the program runs.
std::span<const CatalogueEntry> Catalogue() { return kCatalogue; }

// The first value fills {1}, the second {2}, in whatever order the language's pattern has them:
// kTooManyNames with "5" and "3" gives "--names: 5 names for 3 items" in English and names the 3
// items first in Japanese. The id must be a real message, not kCount. The result is a string of
// its own, so the values need to live only for the call.
std::string Say(Language language, Msg id, std::initializer_list<std::string_view> values) {
  const CatalogueEntry& entry = kCatalogue[static_cast<std::size_t>(id)];
  return FillIn(language == Language::kJapanese ? entry.japanese : entry.english, values);
}

// The language is read at the moment of the call, so a string kept from before a change of
// language stays in the old one.
std::string Say(Msg id, std::initializer_list<std::string_view> values) {
  return Say(current_language, id, values);
}

// Works backwards from the finished words, because all it gets is a line of text without its id.
// The Japanese in the catalogue must therefore equal the words of the code that makes the line,
// down to the spaces; this is why several entries use the shared constants instead of a copy.
std::string InMessageLanguage(const std::string& japanese_line) {
  if (current_language == Language::kJapanese) return japanese_line;
  // The first entry that fits wins, in the order of Msg. Where a line could fit two patterns, the
  // place of the ids in the enumeration decides, so moving an id can change a translation.
  for (const CatalogueEntry& entry : kCatalogue) {
    if (const std::optional<std::vector<std::string>> values = Match(entry.japanese, japanese_line)) {
      const std::vector<std::string>& v = *values;
      // The values go over as they stood in the Japanese line, without being translated
      // themselves. Those the pattern did not have are empty, and the English has no placeholder
      // for them.
      return FillIn(entry.english, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    }
  }
  // A line that is known nowhere comes back unchanged in Japanese: a message in the other language
  // still tells more than none.
  return EnglishReason(japanese_line).value_or(japanese_line);
}

std::string_view NoteWording(Language language, LeftOutKind kind) {
  return language == Language::kJapanese ? JapaneseWording(kind) : EnglishNote(kind);
}

// The language passed in decides, not the current one, and the table is handed out by reference
// without a copy.
const ReportWords& ReportWordsOf(Language language) {
  return language == Language::kJapanese ? kJapaneseReportWords : kEnglishReportWords;
}

// `opening` matters in Japanese alone, where a failure to open has a wording of its own; English
// has one wording for both.
std::string ReasonInMessageLanguage(const FileError& error, bool opening) {
  if (current_language == Language::kEnglish) return error.English();
  return opening ? error.JapaneseForOpening() : error.Japanese();
}

// Gives the text to show and a flag. The flag is false in the three states where the file could
// not be read at all; in the others it keeps its default, as some or all of the formats were read,
// or there is no file and so nothing stored. An empty text means there is nothing to say.
FormatFileNote FormatFileNoteOf(const NamedFormats& formats, const std::string& ini_file) {
  // The file's name goes before the word "warning", as in "NAME: warning: the list of formats is
  // damaged...". kNotText does without the prefix because its sentence names the file in {1}.
  const std::string prefix = ini_file + ": ";
  const std::string max = std::to_string(kMaxFormats);
  switch (formats.FormatFile) {
    case FormatFileState::kWhole:
      // A file that does not exist also counts as whole, so the two are told apart here, and just
      // the missing one gets a note.
      if (formats.file_exists()) return {};
      return {prefix + Say(Msg::kNoSettingsFile)};
    case FormatFileState::kTooManyFormats: return {prefix + Say(Msg::kTooManyFormats, {max})};
    case FormatFileState::kDamaged: return {prefix + Say(Msg::kFormatListDamaged)};
    case FormatFileState::kUnplacedLines: return {prefix + Say(Msg::kUnplacedLines)};
    case FormatFileState::kNotText: return {Say(Msg::kSettingsNotText, {ini_file})};
    case FormatFileState::kNotRegular: return {prefix + Say(Msg::kSettingsNotRegular), false};
    case FormatFileState::kOutOfMemory: return {prefix + Say(Msg::kOutOfMemory), false};
    case FormatFileState::kUnreadable: return {prefix + Say(Msg::kSettingsUnreadable), false};
  }
  return {};
}

// The words carry their own article in English so that they fit the {1} of kOntoOwnFile: "the
// destination is the state file; nothing was written". kNone gives an empty string, so it should
// be ruled out before such a sentence is made.
std::string OwnFileShown(OwnFile file) {
  switch (file) {
    case OwnFile::kSettings: return Say(Msg::kOwnSettingsFile);
    case OwnFile::kSettingsBackup: return Say(Msg::kOwnSettingsBackup);
    case OwnFile::kSettingsLock: return Say(Msg::kOwnSettingsLock);
    case OwnFile::kState: return Say(Msg::kOwnStateFile);
    case OwnFile::kNone: break;
  }
  return {};
}

}  // namespace mirn
