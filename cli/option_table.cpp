/*
 * Keeps the command's options as one table and derives from it the text of --help, two sections of
 * the man page and the bash completion script. The order of the rows carries meaning: Synopsis
 * walks them once and hangs some rows on the one before. It builds each line as a SynopsisLine, in
 * plain text and roff side by side, from which HelpSynopsisText and ManSynopsisSection each take
 * one form. The descriptions go through Wrapped or WrappedJapanese for a terminal and through
 * RoffSentences for the man page. The table is constant and nothing else is shared, so the public
 * functions can be called in any order.
 */
#include "cli/option_table.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace mirn {
namespace {

using enum ValueCompletion;
using enum SynopsisPlace;

// The rows are filled by position, and a row that stops early takes the member defaults of
// CommandOption. A kWithPrevious, kOrPrevious or kOrCommand row attaches to what the rows above it
// have built, so moving a row can change the synopsis: --version has to come after --help to give
// "--help | --version". Adjacent string literals join with nothing between them, so a piece of a
// text needs its own blank where a word ends. Sentences end in ". " or "。", which is where
// RoffSentences cuts them.
constexpr std::array kOptions{
    CommandOption{"--tab", "", "", kNothing, "",
                  "The source is TAB-separated. Without it the source is comma-separated, and a "
                  "line that holds a TAB is split at its TABs.",
                  "変換元は TAB 区切りです。指定しないときはカンマ区切りで、TAB を含む行はその "
                  "TAB で区切ります。"},
    CommandOption{"--columns", "", "LIST", kNothing, "",
                  "The destination items in order, comma-separated, each a source column number "
                  "(1 to 99) or - for an item without a source, for example 3,1,-,2; with "
                  "--header also heading names. Without it, one item per field of record 1 "
                  "(with --header, one per heading), each taking its own column, as the field "
                  "assignment window starts. An item may also be C[+C...][:STEP...]: the columns "
                  "joined in order by the --join-sep text (an empty value adds no separator), then "
                  "the steps, always in this order: trim (spaces of both widths off both ends, an "
                  "inner run of spaces to its first one), kana (half-width katakana to full width, "
                  "voiced marks combined), narrow (full-width letters, digits and signs to half "
                  "width; the full-width comma and double quote stay), postal (seven digits in any "
                  "width, with or without 〒 and a hyphen, written 123-4567), postal7 (the same seven "
                  "digits written 1234567, without the hyphen), phone (digits to half "
                  "width, the dash forms ー − ‐ ― to -). For example '2+1,5:postal,3:kana:trim,-'. "
                  "With --header, C may be a heading name.",
                  "変換先の項目を順に、カンマで区切って指定します。それぞれ変換元の列の番号 (1 "
                  "から 99) か、変換元のない項目を表す - です (例: 3,1,-,2)。"
                  "--header を付けると見出しの名前でも指定できます。指定しないときは、"
                  "フィールド割り付けウィンドウが開いたときと同じく、1 件目のフィールドごとに "
                  "(--header 付きなら見出しごとに) 項目を 1 つずつ作り、それぞれが自分の列を取ります。"
                  "項目は C[+C...][:STEP...] とも書けます。列を順に --join-sep "
                  "の文字列でつなぎ (空の値には区切りを付けません)、それから手順を必ずこの順に行います: "
                  "trim (両端の全角・半角の空白を除き、中に続く空白を最初の 1 つにする)、"
                  "kana (半角カタカナを全角にし、濁点・半濁点を合わせる)、narrow "
                  "(全角の英字・数字・記号を半角にする。全角のカンマとダブルクォートはそのまま)、"
                  "postal (全角・半角の 7 桁の数字を、〒 やハイフンの有無によらず "
                  "123-4567 と書く)、postal7 (同じ 7 桁をハイフンなしで "
                  "1234567 と書く)、phone (数字を半角にし、ダッシュの類 ー − "
                  "‐ ― を - にする)。例: '2+1,5:postal,3:kana:trim,-'。"
                  "--header 付きなら C に見出しの名前も使えます。"},
    CommandOption{"--join-sep", "", "TEXT", kNothing, "",
                  "What joins the columns of an item: one full-width space when not given, '' for "
                  "none. A line break or a NUL is refused.",
                  "項目の列をつなぐ文字列です。指定しないときは全角空白 1 つ、'' ならつなぐ文字はありません。"
                  "改行と NUL 文字は指定できません。",
                  kWithPrevious},
    CommandOption{"--format", "", "NAME", kFormatName, "",
                  "The destination items of the named format NAME, exactly as the field "
                  "assignment window has them after it opened on SOURCE and loaded that format. "
                  "The joined columns and the steps kept with the format apply as in the window. "
                  "An unknown name ends with status 2 and lists the stored names.",
                  "登録された書式 NAME の変換先の項目を使います。フィールド割り付けウィンドウで "
                  "SOURCE を開き、その書式を読み込んだときとまったく同じ項目です。書式に保存された列のつなぎ方と整える手順も、"
                  "ウィンドウと同じく使います。登録されていない名前では終了ステータス 2 で終わり、"
                  "登録されている名前を一覧にします。",
                  kOrPrevious},
    CommandOption{"--settings", "", "FILE", kFileName, "",
                  "The settings file that holds the named formats, instead of the program's own: "
                  "Mirn.ini in the program's directory or, when that directory cannot be "
                  "written, $XDG_CONFIG_HOME/mirn/Mirn.ini (~/.config/mirn/Mirn.ini).",
                  "名前付きの書式が入った設定ファイルを、プログラム自身のものの代わりに指定します。"
                  "プログラム自身のものは、プログラムのディレクトリの Mirn.ini、そのディレクトリに書き込めないときは "
                  "$XDG_CONFIG_HOME/mirn/Mirn.ini (~/.config/mirn/Mirn.ini) "
                  "です。",
                  kWithPrevious},
    CommandOption{"--to", "", "KIND", kWords, "mrs vcard vcard21 csv-utf8",
                  "What DEST is: mrs (the default, unless the --format keeps a kind of its own: "
                  "the address book's layout, every value in double quotes, CP932), vcard "
                  "(contact cards, vCard 3.0 in UTF-8), vcard21 "
                  "(vCard 2.1 in Shift-JIS, quoted-printable where a value needs it, as older "
                  "phones read them) or csv-utf8 (UTF-8 with a byte-order mark, a heading line of "
                  "the item names, every value in double quotes with its quotes doubled). A card "
                  "takes its properties from the item names (see --names): 氏名 FN and N, ﾌﾘｶﾞﾅ "
                  "the phonetic names, 敬称 N's suffix, 〒 住所１ 住所２ ADR, Tel. and Fax. TEL, "
                  "会社名 部署名 ORG, 役職名 TITLE, 分類 CATEGORIES, 備考１ 備考２ NOTE, 更新日 REV "
                  "when it is a date; every other item is a NOTE line \"name: value\". What a kind "
                  "cannot hold as a value stands (a 氏名 with no space between the names, a 〒 "
                  "that is not seven digits, bytes CP932 does not define) is written as it stands "
                  "and warned of on standard error (status 1); --check lists it beforehand.",
                  "DEST の形式です: mrs (既定。ただし --format の書式が自分の形式を保存していればその形式。"
                  "住所録の形式で、すべての値をダブルクォートで囲み、CP932)、vcard "
                  "(連絡先。UTF-8 の vCard 3.0)、vcard21 (シフトJIS "
                  "の vCard 2.1。必要な値は quoted-printable で書き、"
                  "古い携帯電話が読む形)、csv-utf8 (BOM 付きの UTF-8。項目名の見出し行があり、"
                  "すべての値をダブルクォートで囲み、値の中のダブルクォートは 2 つ重ねる) "
                  "のどれかです。連絡先のプロパティは項目名 (--names を参照) から決まります: "
                  "氏名 は FN と N、ﾌﾘｶﾞﾅ は読み、敬称 は N の敬称、〒 住所１ "
                  "住所２ は ADR、Tel. と Fax. は TEL、会社名 部署名 は "
                  "ORG、役職名 は TITLE、分類 は CATEGORIES、備考１ 備考２ "
                  "は NOTE、更新日 は日付なら REV です。ほかの項目はそれぞれ NOTE "
                  "の行 \"名前: 値\" になります。その形式がそのままでは表せない値 (姓と名の間に空白のない "
                  "氏名、7 桁でない 〒、CP932 にないバイト) はそのまま書き、標準エラー出力で警告します "
                  "(終了ステータス 1)。--check で前もって一覧にできます。"},
    CommandOption{"--names", "", "LIST", kNothing, "",
                  "The names of the destination items in order, comma-separated, as the item "
                  "name editor names them (at most 10 bytes of CP932 each; an empty name keeps "
                  "the item's own), for example 氏名,〒,住所１,,Tel.; the items otherwise are "
                  "named 項目01, 項目02, ... (or by the headings with --header). Only the other "
                  "kinds of --to write them.",
                  "変換先の項目の名前を順に、カンマで区切って指定します。項目名エディタと同じく、"
                  "それぞれ CP932 で 10 バイトまでで、空の名前は項目のもとの名前のままです "
                  "(例: 氏名,〒,住所１,,Tel.)。指定しないときの項目名は 項目01、"
                  "項目02、... (--header 付きなら見出し) です。名前を書き込むのは "
                  "--to のほかの形式だけです。"},
    CommandOption{"--list-formats", "", "", kNothing, "",
                  "Print the names of the stored formats, one a line, in UTF-8.",
                  "登録されている書式の名前を、1 行に 1 つ UTF-8 で表示します。",
                  kCommand, "[--settings FILE]"},
    CommandOption{"--encoding", "", "ENC", kWords, "auto cp932 utf-8 utf-16le utf-16be",
                  "How SOURCE is written: auto (the default: a UTF-8 or UTF-16 byte-order mark, "
                  "or valid UTF-8, is converted; anything else is CP932), cp932 (the bytes as "
                  "they stand), utf-8, utf-16le or utf-16be. A character CP932 cannot hold "
                  "becomes \"〓\" and is reported (status 1).",
                  "SOURCE の文字コードです: auto (既定。UTF-8 か UTF-16 "
                  "の BOM があるか、正しい UTF-8 なら変換し、それ以外は CP932)、"
                  "cp932 (バイトをそのまま)、utf-8、utf-16le、utf-16be "
                  "のどれかです。CP932 で表せない文字は \"〓\" になり、報告します "
                  "(終了ステータス 1)。"},
    CommandOption{"--rules", "", "RULES", kWords, "auto mirn sheet",
                  "How the fields of SOURCE are quoted: mirn (Mirn's own comma and TAB rules, one "
                  "record a line), sheet (the spreadsheets' CSV: a value that starts with a double "
                  "quote runs to the closing quote over separators and line breaks, each line break "
                  "inside it becoming one space; a doubled quote stands for one) or auto (the "
                  "default: sheet for a UTF-8 or UTF-16 source, mirn for CP932). Every choice the "
                  "command makes by itself (the encoding found, the rules, the separator, records "
                  "joined over line breaks) is told in one line on standard error; under Mirn's "
                  "rules, records with an odd number of double quotes give a warning that names "
                  "--rules sheet and --join-quoted-lines.",
                  "SOURCE のフィールドの引用の規則です: mirn (Mirn のカンマと "
                  "TAB の規則。1 行が 1 件)、sheet (表計算ソフトの CSV。ダブルクォートで始まる値は区切りや改行をまたいで閉じるダブルクォートまで続き、"
                  "中の改行はそれぞれ空白 1 つになる。ダブルクォート 2 つで 1 つを表す)、"
                  "auto (既定。UTF-8・UTF-16 の変換元なら sheet、CP932 "
                  "なら mirn) のどれかです。コマンドが自分で決めたこと (見つけた文字コード、"
                  "規則、区切り、改行をまたいでつないだレコード) は、標準エラー出力にそれぞれ "
                  "1 行で伝えます。Mirn の規則でダブルクォートの数が奇数のレコードがあると、"
                  "--rules sheet と --join-quoted-lines を挙げて警告します。"},
    CommandOption{"--header", "", "", kNothing, "",
                  "Record 1 holds headings: it is not written, the initial items are named by "
                  "the headings, and --columns also takes heading names. Without it, a record 1 "
                  "that looks like headings (names an address book uses, or text alone) is "
                  "written as a record, and a line on standard error (and in --check) says so.",
                  "1 件目は見出しです。書き込まず、最初の項目に見出しの名前を付け、--columns "
                  "には見出しの名前も使えます。指定しないとき、見出しのように見える 1 件目 "
                  "(住所録が使う名前、または文字だけ) はレコードとして書き込み、そのことを標準エラー出力 "
                  "(と --check) で 1 行伝えます。"},
    CommandOption{"--join-quoted-lines", "", "", kNothing, "",
                  "Under Mirn's rules: a line with an odd number of double quotes goes on over "
                  "the next lines until the count is even; each line break inside the record "
                  "becomes one space.",
                  "Mirn の規則で、ダブルクォートの数が奇数の行を、数が偶数になるまで次の行とつなぎます。"
                  "レコードの中の改行はそれぞれ空白 1 つになります。"},
    CommandOption{"--check", "", "", kNothing, "",
                  "Write nothing: print the encoding found, the number of records, their field "
                  "counts and what would not convert as expected (status 0 when there is "
                  "nothing to report, 1 otherwise).",
                  "何も書き込まず、見つけた文字コード、レコードの数、フィールドの数と、期待どおりに変換されないものを表示します "
                  "(報告することがなければ終了ステータス 0、あれば 1)。",
                  kCommand, "[options] SOURCE"},
    CommandOption{"--sheet", "", "NAME|N", kSheetName, "",
                  "The sheet of a workbook SOURCE (.xlsx, .ods, .xls) to read, by its name, else "
                  "its number from 1; without it, the first. A source that is no workbook is "
                  "refused before it is read (status 2).",
                  "読み込むブック SOURCE (.xlsx、.ods、.xls) のシートを、"
                  "名前で、なければ 1 からの番号で指定します。指定しないときは最初のシートです。"
                  "ブックでない変換元は読み込む前に断ります (終了ステータス 2)。"},
    CommandOption{"--list-sheets", "", "", kNothing, "",
                  "Print the names of the sheets of the workbook SOURCE, one a line, in UTF-8.",
                  "ブック SOURCE のシートの名前を、1 行に 1 つ UTF-8 で表示します。",
                  kCommand, "SOURCE"},
    CommandOption{"--list-columns", "", "", kNothing, "",
                  "Print the columns of SOURCE, one a line in UTF-8, each number with the field "
                  "of record 1 or, with --header (and for contact cards), the heading, to write "
                  "--columns from. The options of reading apply: --tab, --encoding, --rules, "
                  "--header, --join-quoted-lines, --sheet.",
                  "SOURCE の列を 1 行に 1 つ UTF-8 で、番号と 1 件目のフィールド "
                  "(--header 付きと連絡先では見出し) を表示します。--columns "
                  "を書くときに使えます。読み込みのオプション (--tab --encoding "
                  "--rules --header --join-quoted-lines --sheet) が使えます。",
                  kCommand, "[options] SOURCE"},
    CommandOption{"--progress", "", "", kNothing, "",
                  "Show the records written on standard error also when it is not a terminal.",
                  "標準エラー出力が端末でないときも、書き込んだレコードの数を表示します。"},
    CommandOption{"--quiet", "", "", kNothing, "",
                  "Show neither the progress nor the lines on the choices the command made by "
                  "itself while reading SOURCE (encoding, rules, records joined) and on a record "
                  "1 that looks like headings.",
                  "進み具合も、SOURCE を読むときにコマンドが自分で決めたこと (文字コード、"
                  "規則、つないだレコード) と、見出しのように見える 1 件目についての行も表示しません。"},
    CommandOption{"--help", "-h", "", kNothing, "", "Show a summary of the options.",
                  "オプションの一覧を表示します。", kCommand},
    CommandOption{"--version", "", "", kNothing, "", "Show the version.",
                  "バージョンを表示します。", kOrCommand},
    CommandOption{"--", "", "", kNothing, "",
                  "End of the options: what follows are SOURCE and DEST.",
                  "オプションの終わりです。後に続くのは SOURCE と DEST です。", kNowhere},
};

// The longest line allowed: a word that would end exactly at column 79 still fits.
constexpr std::size_t kHelpWidth = 79;
// The column at which descriptions start. The wrapping functions also read "column > kHelpIndent"
// as "this line already holds text", so a description has to be started at exactly this column, as
// HelpOptionsText does.
constexpr std::size_t kHelpIndent = 20;

// `text` from `first_column` on, in lines of at most kHelpWidth bytes, the
// lines after the first indented by kHelpIndent (a UTF-8 character counts
// one column per byte, which errs on the short side).
std::string Wrapped(std::string_view text, std::size_t first_column) {
  // Takes the text word by word, cutting at each single space. An empty text gives just a line
  // end.
  std::string out;
  std::size_t column = first_column;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The first test keeps the first word of a line from wrapping, so a word wider than the whole
    // line stands alone instead of leaving a blank line above it. The 1 is the space before the
    // word: at column 74 a word of 4 bytes ends at 79 and stays, one of 5 goes to the next line.
    if (column > kHelpIndent && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(kHelpIndent, ' ');
      column = kHelpIndent;
    } else if (column > kHelpIndent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // Steps over the space. After the last word this is one past the end of the text, which ends
    // the loop.
    start = end + 1;
  }
  return out + '\n';
}


// Marks a Japanese line neither starts with nor ends with.
bool StartsWithClosing(std::string_view text) {
  // The ASCII marks matter because an ASCII run is tested as a whole: ".ods" after "、" starts with
  // a full stop and so stays with what is before it. That way "(.xlsx、.ods、.xls)" remains one
  // piece.
  for (const std::string_view mark : {"、", "。", "」", "）", ")", ",", ".", ":", "・"}) {
    if (text.starts_with(mark)) return true;
  }
  return false;
}
bool EndsWithOpening(std::string_view text) {
  // "・" is in both lists, so a line breaks on neither side of it.
  for (const std::string_view mark : {"「", "（", "(", "・"}) {
    if (text.ends_with(mark)) return true;
  }
  return false;
}

// Japanese `text` as Wrapped lays out English: a line may break at a space
// and between two characters where either is Japanese, never before a
// closing mark or after an opening one.
std::string WrappedJapanese(std::string_view text, std::size_t first_column) {
  // The pieces no line breaks within, each with whether a space leads it.
  struct Piece {
    std::string text;
    // The space is kept apart from the text so that it can be dropped when the piece starts a new
    // line.
    bool spaced;
  };
  // The work is done in two passes: the first cuts the text into pieces, the second lays the
  // pieces out. Whether a break is allowed is thus settled before any width is counted.
  std::vector<Piece> pieces;
  bool spaced = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      // Only remembered for the next unit, so a run of several spaces counts as one and spaces at
      // the end of the text vanish.
      spaced = true;
      ++i;
      continue;
    }
    std::size_t end = i;
    // A unit is either a run of ASCII up to a space or a wider character, such as
    // "--join-quoted-lines", or one single non-ASCII character.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      while (end < text.size() && text[end] != ' ' && static_cast<unsigned char>(text[end]) < 0x80) {
        ++end;
      }
    } else {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      // The length of a UTF-8 character from its first byte: below 0xE0 two bytes, below 0xF0
      // three, else four. The text has to be valid UTF-8. If a character were cut short at the
      // very end, substr would clamp it and the loop would stop.
      end = i + (lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4);
    }
    const std::string_view unit = text.substr(i, end - i);
    // A unit after a space starts a new piece whatever it is, since a line may break at that
    // space. Otherwise it sticks to the piece before it for a closing or opening mark, or when
    // both sides have as many columns as bytes. That holds for ASCII (1 and 1) and for two-byte
    // characters (2 and 2), which keeps a word like "café" whole, but not for a three-byte kana or
    // kanji (3 bytes, at most 2 columns).
    const bool joined = !pieces.empty() && !spaced &&
                        (StartsWithClosing(unit) || EndsWithOpening(pieces.back().text) ||
                         (TerminalColumns(unit) == unit.size() &&
                          TerminalColumns(pieces.back().text) == pieces.back().text.size()));
    if (joined) {
      pieces.back().text += unit;
    } else {
      pieces.push_back({std::string(unit), spaced});
    }
    spaced = false;
    i = end;
  }
  std::string out;
  std::size_t column = first_column;
  for (const Piece& piece : pieces) {
    // Measured in terminal columns, not bytes as in Wrapped: a kanji takes three bytes but two
    // columns, so counting bytes would fill only about two thirds of a line.
    const std::size_t width = TerminalColumns(piece.text) + (piece.spaced ? 1 : 0);
    // With the space counted in, a spaced "は" is 3 wide: at column 76 it still fits (79), at 77 it
    // wraps. The column test lets a piece that is too wide for any line stand at the start of one.
    if (column > kHelpIndent && column + width > kHelpWidth) {
      out += '\n';
      out.append(kHelpIndent, ' ');
      column = kHelpIndent;
      // On a new line the piece goes without its leading space, and its width is counted again
      // without it.
      out += piece.text;
      column += TerminalColumns(piece.text);
      continue;
    }
    if (piece.spaced && column > kHelpIndent) {
      out += ' ';
    }
    out += piece.text;
    column += width;
  }
  return out + '\n';
}

// Text for roff: backslashes and hyphens escaped, no line starting with a
// control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      // A backslash starts an escape in roff, so a literal one is written \e, which prints the
      // escape character.
      out += "\\e";
    } else if (c == '-') {
      // A plain "-" may be set as a typographic hyphen, while \- gives the minus sign that can be
      // copied into a shell. "--to" becomes "\-\-to".
      out += "\\-";
    } else {
      out += c;
    }
  }
  // A line that starts with "." or "'" would be read as a request and its text lost. The
  // zero-width \& in front makes it ordinary text. Only the start is checked, so a text given here
  // must not hold line breaks.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// One sentence a line, as roff sources keep them: a line ends after ". ",
// or after "。" in Japanese.
std::string RoffSentences(std::string_view text, Language language) {
  const bool japanese = language == Language::kJapanese;
  const std::string_view stop = japanese ? "。" : ". ";
  // How many bytes of the stop belong to the sentence: all three of "。", but only the first of ".
  // ".
  const std::size_t kept = japanese ? stop.size() : 1;  // the full stop, not the space
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(stop, start);
    // For "One. Two." the stop is found at 3, so the first sentence is the 4 bytes "One." and the
    // next starts at 5. No further ". " follows, so the rest up to the end is the last sentence,
    // and its full stop needs no space after it.
    end = end == std::string_view::npos ? text.size() : end + kept;
    std::string_view sentence = text.substr(start, end - start);
    while (sentence.starts_with(' ')) sentence.remove_prefix(1);
    if (!sentence.empty()) out += Roff(sentence) + '\n';
    // English steps over the space of the stop. Japanese has none to step over, and blanks that do
    // follow a "。" are stripped from the start of the next sentence, where roff would take them as
    // a forced line break.
    start = end + (japanese ? 0 : 1);
  }
  return out;
}

// One line of the synopsis, built word by word in plain text and in roff at
// once, cut into the pieces a wrapped line may break between.
class SynopsisLine {
 public:
  void Option(std::string_view name, std::string_view value) {
    Word(name, 'B');
    if (value.empty()) return;
    Append(" " + std::string(value), "\\ \\fI" + Roff(value) + "\\fR");
  }
  // The program's name, and a place to break after it.
  void Program(std::string_view name) {
    // Assigns instead of appending, so this has to be the first call on a line. The Break after it
    // puts the .SY request on a source line of its own, since whatever followed on that line would
    // be taken as its arguments.
    pieces_.back().plain = name;
    pieces_.back().roff = ".SY " + Roff(name);
    space_ = true;
    Break();
  }
  void Open() {
    // A bracket is set off by a space except right after another opening bracket or at the very
    // start.
    Append(space_ ? " [" : "[", space_ ? " [" : "[");
    // Has to follow Append, which sets the flag: the next word then stands directly against the
    // bracket.
    space_ = false;
  }
  void Close() { Append("]", "]"); }
  void Bar() { Append(" |", " |"); }
  // Ends a piece: a wrapped line may break here.
  void Break() {
    // An empty last piece is reused, so several calls in a row make one break. space_ is left
    // alone, so the next piece usually starts with a space, which InPlain drops at a wrap and
    // InRoff drops every time.
    if (!pieces_.back().plain.empty()) pieces_.push_back({});
  }
  // Words, brackets and bars as an option row's operands have them, the
  // word "options" shown as `options`.
  void Operands(std::string_view text, std::string_view options = "options") {
    // Makes no Break, so all the operands stay in one piece and wrap together. "[--settings FILE]"
    // is read as "[--settings" and "FILE]": a bracket opens, the option goes in bold, FILE in
    // italics, and the bracket closes.
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view word = text.substr(start, end - start);
      start = end + 1;
      if (word == "|") {
        Bar();
        continue;
      }
      while (word.starts_with('[')) {
        Open();
        word.remove_prefix(1);
      }
      // The closing brackets are counted and taken off first because they can only be written once
      // the word itself is out.
      std::size_t closing = 0;
      while (word.ends_with(']')) {
        ++closing;
        word.remove_suffix(1);
      }
      if (word.starts_with("--")) {
        Word(word, 'B');
      } else if (word == "options") {
        Word(options, 'I');
      } else if (!word.empty()) {
        Word(word, 'I');
      }
      for (; closing > 0; --closing) Close();
    }
  }

  // The line in plain text from `first_column` on, wrapped within kHelpWidth
  // columns, the lines after the first indented to `indent`.
  std::string InPlain(std::size_t first_column, std::size_t indent) const {
    // Widths are counted in bytes here, so the Japanese placeholder of 5 characters counts 15
    // where a terminal shows 10. A line can wrap early but does not run over.
    std::string out;
    std::size_t column = first_column;
    for (const Piece& piece : pieces_) {
      std::string_view text = piece.plain;
      // Column 19, where the English program name ends, is below the indent of 20, so the piece
      // after the name stays beside it. Its leading space fills column 19 and its text starts at
      // 20, in line with the wrapped lines.
      if (column > indent && column + text.size() > kHelpWidth) {
        out += '\n' + std::string(indent, ' ');
        column = indent;
        if (text.starts_with(' ')) text.remove_prefix(1);
      }
      out += text;
      column += text.size();
    }
    return out + '\n';
  }
  // The line in roff, a piece a source line.
  std::string InRoff() const {
    std::string out;
    for (const Piece& piece : pieces_) {
      std::string_view text = piece.roff;
      // A source line that starts with a space makes roff break the output line, so the space
      // goes. The line end between two pieces already gives the space between words. Empty pieces
      // are skipped because a blank source line would print as one.
      if (text.starts_with(' ')) text.remove_prefix(1);
      if (!text.empty()) out += std::string(text) + '\n';
    }
    return out;
  }

 private:
  struct Piece {
    std::string plain, roff;
  };
  void Word(std::string_view text, char font) {
    // The space stays outside the font change, so InRoff can recognise and remove it at the start
    // of a piece.
    const std::string lead = space_ ? " " : "";
    Append(lead + std::string(text), lead + "\\f" + font + Roff(text) + "\\fR");
  }
  void Append(const std::string& plain, const std::string& roff) {
    pieces_.back().plain += plain;
    pieces_.back().roff += roff;
    // Whatever is added, the next word needs a space before it. Open is the one caller that takes
    // this back.
    space_ = true;
  }
  // The 1 is a count, as an int cannot become a Piece: the vector starts with one empty piece.
  // back() therefore works from the first call on, and no method ever removes a piece.
  std::vector<Piece> pieces_{1};
  // Whether the next word or opening bracket needs a space before it.
  bool space_ = false;
};

// The synopsis, a line for the conversion and one for each command.
// The placeholder for the options of a command, in `language`.
std::string_view OptionsPlaceholder(Language language) {
  return language == Language::kJapanese ? "オプション" : "options";
}

// Returns the conversion line first, then the command lines in table order. The conversion's
// bracket is left open after its option, because later rows may still belong inside it. With
// --columns opening a bracket, the rows after it give "[--columns LIST [--join-sep TEXT] |
// --format NAME [--settings FILE]]".
std::vector<SynopsisLine> Synopsis(Language language) {
  SynopsisLine conversion;
  std::vector<SynopsisLine> commands;
  conversion.Program("mirn-convert");
  bool in_brackets = false;  // of the conversion's last option
  // Ends the current group, if one is open, and allows a line break after it. Before the first
  // option no bracket is open and the last piece is empty, so the call changes nothing.
  const auto close = [&] {
    if (in_brackets) conversion.Close();
    in_brackets = false;
    conversion.Break();
  };
  for (const CommandOption& option : kOptions) {
    switch (option.synopsis) {
      case kConversion:
        close();
        conversion.Open();
        conversion.Option(option.name, option.value);
        in_brackets = true;
        break;
      case kWithPrevious:
        // Opens and closes its own bracket inside the group and leaves in_brackets as it is, so
        // the outer bracket still gets closed later. No Break is made: the option stays on the
        // line of the one it goes with.
        conversion.Open();
        conversion.Option(option.name, option.value);
        conversion.Close();
        break;
      case kOrPrevious:
        // The bar goes before the break, so a wrapped line ends with "|" and the next starts with
        // the alternative. It stays in the group's open bracket.
        conversion.Bar();
        conversion.Break();
        conversion.Option(option.name, option.value);
        break;
      case kCommand:
        // A command has its own line and does not touch the conversion, so command rows can stand
        // between conversion rows. Past the program's name such a line has no further place to
        // break.
        commands.emplace_back().Program("mirn-convert");
        commands.back().Option(option.name, option.value);
        commands.back().Operands(option.operands, OptionsPlaceholder(language));
        break;
      case kOrCommand:
        if (commands.empty()) break;  // no command before it to join
        commands.back().Bar();
        commands.back().Option(option.name, option.value);
        break;
      case kNowhere:
        break;
    }
  }
  // Closes the group of the last conversion row and ends its piece. Without it SOURCE and DEST
  // would land inside that bracket.
  close();
  conversion.Operands("SOURCE DEST");
  // The conversion is complete only after the last row, so it is put in front at the end, and it
  // is not used again after the move.
  commands.insert(commands.begin(), std::move(conversion));
  return commands;
}

}  // namespace

// Counts ASCII as 1 column and other characters as 2, except those the half test picks out: "使い方:
// " is 3 × 2 + 2 = 8, and "ﾌﾘｶﾞﾅ" is 5. The text has to be valid UTF-8, as lengths are taken from
// first bytes alone. A character cut short at the end counts as a whole one, and the second byte
// is read only if it is there. The wrapping relies on ASCII giving exactly as many columns as
// bytes.
std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // U+FF61 to U+FF9F, the half-width katakana: EF BD A1 to EF BE 9F.
    const bool half = length == 3 && lead == 0xEF && i + 1 < text.size() &&
                      (static_cast<unsigned char>(text[i + 1]) == 0xBD ||
                       static_cast<unsigned char>(text[i + 1]) == 0xBE);
    columns += length == 1 || half ? 1 : 2;
    i += length;
  }
  return columns;
}

// The span views an array that lives as long as the program, so it and pointers into it can be
// kept. The "--" row is among the rows.
std::span<const CommandOption> CommandOptions() { return kOptions; }

// Matches whole names only: "--col" or "--to=mrs" finds nothing and gives null. The test for an
// empty short name is needed because most rows have none, and an empty argument would otherwise
// match the first row. The result points into the constant table, so it is not to be freed.
const CommandOption* FindCommandOption(std::string_view arg) {
  for (const CommandOption& option : kOptions) {
    if (arg == option.name || (!option.short_name.empty() && arg == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

std::string HelpSynopsisText(Language language) {
  const std::string_view head = language == Language::kJapanese ? "使い方: " : "usage: ";
  // 7 columns for the English head and 8 for the Japanese one, so wrapped lines are indented to 20
  // and 21. Counting bytes would push the Japanese lines too far right.
  const std::size_t width = TerminalColumns(head);
  // A wrapped line goes on under the first word after the program's name,
  // wherever the head leaves that name.
  const std::size_t indent = width + TerminalColumns("mirn-convert ");
  std::string text;
  for (const SynopsisLine& line : Synopsis(language)) {
    // Only the first line carries the head. The others get as many blanks, so the program names
    // stand under one another.
    text += text.empty() ? std::string(head) : std::string(width, ' ');
    text += line.InPlain(width, indent);
  }
  return text;
}

// The result takes the place of a whole line of the page, so it has to end in a line end for the
// page's next line to start afresh. The "--help" line gives ".SY mirn\-convert", then the options
// with their bar on one source line, then ".YS".
std::string ManSynopsisSection(Language language) {
  // Each line a synopsis block (.SY, .YS): the program's name, then its
  // words, wrapped beside it.
  std::string text = language == Language::kJapanese ? ".SH 書式\n" : ".SH SYNOPSIS\n";
  for (const SynopsisLine& line : Synopsis(language)) text += line.InRoff() + ".YS\n";
  return text;
}

std::string HelpOptionsText(Language language) {
  const bool japanese = language == Language::kJapanese;
  std::string text;
  for (const CommandOption& option : kOptions) {
    std::string head = "  ";
    if (!option.short_name.empty()) head += std::string(option.short_name) + ", ";
    head += option.name;
    if (!option.value.empty()) head += " " + std::string(option.value);
    // A head needs at least one blank before column 20, so 19 bytes is the most that fits beside
    // its description. "  --join-sep TEXT" is 17 bytes and gets 3 blanks; "  --join-quoted-lines"
    // is 21 and gets a line of its own. The test also keeps the subtraction below from wrapping
    // round, as both numbers are unsigned.
    if (head.size() + 1 > kHelpIndent) {
      text += head + '\n' + std::string(kHelpIndent, ' ');
    } else {
      text += head + std::string(kHelpIndent - head.size(), ' ');
    }
    text += japanese ? WrappedJapanese(option.help_ja, kHelpIndent) : Wrapped(option.help, kHelpIndent);
  }
  return text;
}

std::string ManOptionsSection(Language language) {
  const bool japanese = language == Language::kJapanese;
  std::string text = japanese ? ".SH オプション\n" : ".SH OPTIONS\n";
  for (const CommandOption& option : kOptions) {
    // .TP takes the next source line as the tag and what follows as the indented description, so
    // exactly one line has to be written for the option before its sentences.
    text += ".TP\n";
    if (!option.short_name.empty()) {
      // .BR sets its arguments in bold and roman by turns: -h bold, the comma roman, --help bold.
      // This branch comes first and writes no value, so it suits only rows that have a short name
      // and take none, as --help does.
      text += ".BR " + Roff(option.short_name) + " \", \" " + Roff(option.name) + '\n';
    } else if (!option.value.empty()) {
      // .BI alternates bold and italic without a space between them, hence the quoted argument
      // that starts with one. The value goes in without Roff, which works as long as no value in
      // the table holds a backslash, a hyphen or a double quote.
      text += ".BI " + Roff(option.name) + " \" " + std::string(option.value) + "\"\n";
    } else {
      text += ".B " + Roff(option.name) + '\n';
    }
    text += RoffSentences(japanese ? option.help_ja : option.help, language);
  }
  return text;
}

// One pass over the table collects the three parts that vary (the option names, the options that
// take a value, and a case branch for each of those), which are then set into the fixed text of
// the script. Texts from the table go in unescaped, so names and words must not hold characters
// the shell treats specially.
std::string BashCompletionScript() {
  std::string options;
  std::string value_cases;
  std::string values_taken;  // "--columns | --format | ..."
  for (const CommandOption& option : kOptions) {
    // Left out because it ends the options and takes no value. Short names are not offered either,
    // as only `name` is added.
    if (option.name == "--") continue;
    if (!options.empty()) options += ' ';
    options += option.name;
    // An option without a value needs no branch: after it the script goes on to offer options or
    // files.
    if (option.value.empty()) continue;
    if (!values_taken.empty()) values_taken += " | ";
    // Joined with " | " because the list is used as a pattern of a shell case, where it must not
    // be empty.
    values_taken += option.name;
    value_cases += "    " + std::string(option.name) + ")\n";
    switch (option.completion) {
      case kNothing:
        // An empty reply offers nothing, where falling through would offer file names for a value
        // that is not a file.
        value_cases += "      COMPREPLY=()\n";
        break;
      case kFileName:
        value_cases +=
            "      compopt -o filenames 2>/dev/null\n"
            "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
        break;
      case kWords:
        // compgen -W splits the words at blanks, which is why the table keeps them as one string
        // with spaces between.
        value_cases += "      mapfile -t COMPREPLY < <(compgen -W \"" + std::string(option.words) +
                       "\" -- \"$cur\")\n";
        break;
      case kFormatName:
        // The helper has no argument: it reads `cur`, a local of _mirn_convert, which bash makes
        // visible to the functions called from there.
        value_cases += "      _mirn_convert_formats\n";
        break;
      case kSheetName:
        value_cases += "      _mirn_convert_sheets\n";
        break;
    }
    // The return keeps the option and file completion after the case from replacing the reply just
    // made.
    value_cases += "      return\n      ;;\n";
  }
  // Names of formats and sheets may hold spaces, so they are read line by line, compared one at a
  // time and quoted with %q. A leading ~ is replaced by hand, as the shell has not expanded the
  // words being completed. In "mirn-convert --settings my.ini --format X" COMP_CWORD is 4, so i
  // runs over 1 and 2 and finds my.ini at 2; a later --settings replaces an earlier one. The
  // workbook search skips options and the words after options with a value, so a settings file is
  // not taken for the workbook. A lone "-" is completed as a file name.
  return "# bash completion for mirn-convert, written from its table of options:\n"
         "# the options, the values an option takes, the names of the stored formats\n"
         "# after --format (asked of mirn-convert --list-formats, from the settings\n"
         "# file given with --settings if one is), and files elsewhere.\n"
         "\n"
         "_mirn_convert_formats() {\n"
         "  local settings=() i\n"
         "  for ((i = 1; i < COMP_CWORD - 1; i++)); do\n"
         "    if [[ ${COMP_WORDS[i]} == --settings ]]; then\n"
         "      settings=(--settings \"${COMP_WORDS[i + 1]/#\\~/$HOME}\")\n"
         "    fi\n"
         "  done\n"
         "  local name names=()\n"
         "  mapfile -t names < <(\"${COMP_WORDS[0]/#\\~/$HOME}\" --list-formats \"${settings[@]}\" "
         "2>/dev/null)\n"
         "  COMPREPLY=()\n"
         "  for name in \"${names[@]}\"; do\n"
         "    [[ $name == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$name\")\")\n"
         "  done\n"
         "}\n"
         "\n"
         "# The sheets of the first existing file on the line that follows no option\n"
         "# taking a value (the workbook), asked of mirn-convert --list-sheets.\n"
         "_mirn_convert_sheets() {\n"
         "  local i word sheet sheets=()\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    [[ $word == -* ]] && continue\n"
         "    case ${COMP_WORDS[i - 1]} in\n"
         "      " + values_taken + ") continue ;;\n"
         "    esac\n"
         "    [[ -f ${word/#\\~/$HOME} ]] || continue\n"
         "    mapfile -t sheets < <(\"${COMP_WORDS[0]/#\\~/$HOME}\" --list-sheets "
         "\"${word/#\\~/$HOME}\" 2>/dev/null)\n"
         "    break\n"
         "  done\n"
         "  COMPREPLY=()\n"
         "  for sheet in \"${sheets[@]}\"; do\n"
         "    [[ $sheet == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$sheet\")\")\n"
         "  done\n"
         "}\n"
         "\n"
         "_mirn_convert() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  local prev=\"\"\n"
         "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  local options=\"" + options + "\"\n"
         "\n"
         "  case $prev in\n" + value_cases +
         "  esac\n"
         "\n"
         "  if [[ $cur == -* && $cur != - ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
         "    return\n"
         "  fi\n"
         "  compopt -o filenames 2>/dev/null\n"
         "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "}\n"
         "\n"
         "complete -F _mirn_convert mirn-convert\n";
}

}  // namespace mirn
