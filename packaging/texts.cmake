# What Mirn is, said once for every text that describes it outside the
# program: the Debian package's summary and description, the desktop entry's
# GenericName and Comment, the metainfo's summary, description and media
# types, and the NAME and DESCRIPTION of mirn(1) and mirn-convert(1).
# Change a text here and every one of them follows. (No semicolons and no
# square brackets in the texts, which CMake would take for list syntax, and
# no tilde, which the wrapping below uses.)

# One line, no full stop at its end.
set(MIRN_TEXT_SUMMARY "Convert address lists from CSV, workbooks or vCard for an address book")
set(MIRN_TEXT_SUMMARY_JA "CSV・ブック・vCard の住所録を住所録用のファイルに変換")
set(MIRN_TEXT_GENERIC_NAME "Address List Converter")
set(MIRN_TEXT_GENERIC_NAME_JA "住所録ファイル変換")

# The description, paragraph by paragraph: what Mirn reads, what it writes,
# how a conversion is made.
set(MIRN_TEXT_READS
    "Mirn reads address lists as today's programs keep them: CSV and TAB-separated text from any \
program, in Shift-JIS (CP932) or in the UTF-8 and UTF-16 that spreadsheets and contact programs \
export, workbooks (Excel .xlsx, OpenDocument .ods, Excel 97-2003 .xls) and vCard contact cards \
(.vcf).")
set(MIRN_TEXT_READS_JA
    "Mirn は、CSV・TAB 区切りのテキスト (シフトJIS (CP932)、または表計算ソフトや連絡先アプリが書き出す \
UTF-8・UTF-16)、ブック (Excel .xlsx、OpenDocument .ods、Excel 97-2003 .xls)、vCard 連絡先 (.vcf) の\
住所録を読み込みます。")
set(MIRN_TEXT_WRITES
    "It writes the file an address book reads: one line per record, every value in double quotes, \
separated by commas, with CR LF line ends, in Shift-JIS (CP932). The same assignment can also be \
written as vCard contact cards (3.0 in UTF-8, 2.1 in Shift-JIS) for phones and contact programs, or as \
a UTF-8 CSV with a heading line for spreadsheets.")
set(MIRN_TEXT_WRITES_JA
    "書き出すのは住所録用のファイル (1 件 1 行、すべての値をダブルクォートで囲みカンマで区切り、改行は \
CR LF、文字コードはシフトJIS (CP932)) です。同じ割り付けで、携帯電話や連絡先アプリ用の vCard 連絡先 \
(3.0 は UTF-8、2.1 はシフトJIS) や、表計算ソフト用の見出し付き UTF-8 CSV も書き出せます。")
set(MIRN_TEXT_HOW
    "You browse the records while you decide which source column goes into which destination item, \
name the items (21 standard address-book names are offered) and keep the whole assignment as a \
named format. The command mirn-convert runs the same conversion without windows.")
set(MIRN_TEXT_HOW_JA
    "レコードを見ながら変換元の列を変換先の項目に割り付け、項目に名前を付け (標準の 21 項目名を用意)、\
割り付けを書式として登録できます。mirn-convert コマンドはウィンドウなしで同じ変換を行います。")

# The media types Mirn opens: the desktop entry's MimeType and the
# metainfo's provided media types.
set(MIRN_MEDIA_TYPES
    text/csv
    text/tab-separated-values
    application/vnd.openxmlformats-officedocument.spreadsheetml.sheet
    application/vnd.oasis.opendocument.spreadsheet
    application/vnd.ms-excel
    text/vcard
    text/x-vcard)

# `text` in lines of at most 79 columns, as dpkg shows a description. No
# line starts with a dot (".ods"), which dpkg would take for a control line:
# such a word stays with the word before it.
function(mirn_wrapped_text out text)
  string(REPLACE " ." "~." text "${text}")
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 79)
      string(APPEND result "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(REPLACE "~." " ." result "${result}${line}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sets, in the caller's scope, the texts the packaging templates take:
#   MIRN_DEB_SUMMARY, MIRN_DEB_DESCRIPTION   the package's (dpkg's wrapping)
#   MIRN_MAN_SUMMARY                         the NAME line's text
#   MIRN_MAN_DESCRIPTION                     roff: what Mirn reads and writes
#   MIRN_MAN_DESCRIPTION_JA                  the same in Japanese
#   MIRN_DESKTOP_MIME_TYPES                  "text/csv;...;"
#   MIRN_METAINFO_DESCRIPTION                the <p> elements, both languages
#   MIRN_METAINFO_MEDIA_TYPES                the <mediatype> elements
#   MIRN_METAINFO_SCREENSHOTS                the <screenshots> element, empty
#                                            when MIRN_SCREENSHOT_URL is empty
function(mirn_packaging_texts)
  # dpkg and man start the summary in lower case.
  string(SUBSTRING "${MIRN_TEXT_SUMMARY}" 0 1 first)
  string(SUBSTRING "${MIRN_TEXT_SUMMARY}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  set(MIRN_DEB_SUMMARY "${first}${rest}" PARENT_SCOPE)
  set(MIRN_MAN_SUMMARY "${first}${rest}" PARENT_SCOPE)

  mirn_wrapped_text(reads_writes "${MIRN_TEXT_READS} ${MIRN_TEXT_WRITES}")
  mirn_wrapped_text(how "${MIRN_TEXT_HOW}")
  set(MIRN_DEB_DESCRIPTION "${reads_writes}\n\n${how}\n\nThe package holds the program mirn and \
the command mirn-convert, which\nconverts without windows." PARENT_SCOPE)

  # One sentence a line, as roff sources keep them; none starts with a dot.
  string(REPLACE ". " ".\n" man "${MIRN_TEXT_READS}\n${MIRN_TEXT_WRITES}")
  set(MIRN_MAN_DESCRIPTION "${man}" PARENT_SCOPE)
  string(REPLACE "。" "。\n" man_ja "${MIRN_TEXT_READS_JA}${MIRN_TEXT_WRITES_JA}")
  string(REGEX REPLACE "\n$" "" man_ja "${man_ja}")
  set(MIRN_MAN_DESCRIPTION_JA "${man_ja}" PARENT_SCOPE)

  set(MIRN_DESKTOP_MIME_TYPES "${MIRN_MEDIA_TYPES};" PARENT_SCOPE)

  set(xml "")
  foreach(pair "READS" "WRITES" "HOW")
    string(APPEND xml "    <p>\n      ${MIRN_TEXT_${pair}}\n    </p>\n")
    string(APPEND xml "    <p xml:lang=\"ja\">\n      ${MIRN_TEXT_${pair}_JA}\n    </p>\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(MIRN_METAINFO_DESCRIPTION "${xml}" PARENT_SCOPE)

  set(xml "")
  foreach(type IN LISTS MIRN_MEDIA_TYPES)
    string(APPEND xml "    <mediatype>${type}</mediatype>\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(MIRN_METAINFO_MEDIA_TYPES "${xml}" PARENT_SCOPE)

  set(xml "")
  if(NOT MIRN_SCREENSHOT_URL STREQUAL "")
    set(xml "  <screenshots>
    <screenshot type=\"default\">
      <caption>The field assignment window during a conversion</caption>
      <caption xml:lang=\"ja\">変換中の項目割り付けウィンドウ</caption>
      <image>${MIRN_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>
")
  endif()
  set(MIRN_METAINFO_SCREENSHOTS "${xml}" PARENT_SCOPE)
endfunction()
