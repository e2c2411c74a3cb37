#!/usr/bin/env bash
# Installs the build into a staging directory (DESTDIR) as a package would,
# and checks what a desktop finds there: the files, the desktop entry and the
# metainfo as their validators judge them, the icons' sizes, the manual pages,
# the staged programs and the bash completion.
# Arguments: build directory, scratch directory, project version, AppStream
# id, desktop entry id.
set -euo pipefail
build=$1 scratch=$2 version=$3 app_id=$4 desktop_id=$5

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr

# Exactly these files, nothing missing and nothing else (no tests, no libraries).
expected=$(cat <<LIST
bin/mirn
bin/mirn-convert
share/applications/$desktop_id.desktop
share/doc/mirn/changelog.gz
share/doc/mirn/copyright
share/bash-completion/completions/mirn-convert
share/icons/hicolor/128x128/apps/mirn.png
share/icons/hicolor/16x16/apps/mirn.png
share/icons/hicolor/256x256/apps/mirn.png
share/icons/hicolor/32x32/apps/mirn.png
share/icons/hicolor/48x48/apps/mirn.png
share/icons/hicolor/64x64/apps/mirn.png
share/icons/hicolor/scalable/apps/mirn.svg
share/man/man1/mirn-convert.1.gz
share/man/ja/man1/mirn-convert.1.gz
share/man/man1/mirn.1.gz
share/metainfo/$app_id.metainfo.xml
share/mirn/screenshot.png
LIST
)
actual=$(cd "$usr" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[[ $actual == "$(LC_ALL=C sort <<<"$expected")" ]] ||
  fail "installed files differ: $(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true)"
[[ -z $(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr) ]] || fail "files outside usr/"
for program in mirn mirn-convert; do
  [[ -x $usr/bin/$program ]] || fail "$program is not executable"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/mirn" --help) ||
  fail "mirn --help failed"
[[ $out == "usage: mirn [FILE...]"* ]] || fail "mirn --help said: $out"

# The desktop entry and the metainfo, as their validators see them.
desktop=$usr/share/applications/$desktop_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Exec=mirn %F" "Icon=mirn" "Categories=Office;ContactManagement;" \
            "MimeType=text/csv;text/tab-separated-values;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;application/vnd.oasis.opendocument.spreadsheet;application/vnd.ms-excel;text/vcard;text/x-vcard;" \
            "Name[ja]=Mirn 住所録ファイル変換"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
# Installed beside a spreadsheet program, Mirn is offered for its types but
# takes none of them over: the program stays the one they open with, and
# Mirn is the one for contact cards no other program takes. Checked where
# the desktop tools and LibreOffice Calc are installed.
calc=/usr/share/applications/libreoffice-calc.desktop
if command -v xdg-mime >/dev/null && command -v update-desktop-database >/dev/null &&
   [[ -f $calc ]]; then
  apps=$scratch/xdg/share/applications
  mkdir -p "$apps" "$scratch/xdg/home" "$scratch/xdg/config"
  cp "$calc" "$desktop" "$apps/"
  update-desktop-database "$apps"
  open_with() {
    env -u XDG_CURRENT_DESKTOP XDG_DATA_HOME="$scratch/xdg/home" XDG_CONFIG_HOME="$scratch/xdg/config" \
      XDG_CONFIG_DIRS="$scratch/xdg/config" XDG_DATA_DIRS="$scratch/xdg/share" xdg-mime query default "$1"
  }
  for type in text/csv application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
              application/vnd.oasis.opendocument.spreadsheet application/vnd.ms-excel; do
    [[ $(open_with "$type") == libreoffice-calc.desktop ]] ||
      fail "$type opens with $(open_with "$type"), not LibreOffice Calc"
    grep -q "^$type=.*$desktop_id\.desktop;" "$apps/mimeinfo.cache" || fail "$type does not offer Mirn"
  done
  [[ $(open_with text/vcard) == "$desktop_id.desktop" ]] ||
    fail "text/vcard opens with $(open_with text/vcard), not Mirn"
fi

metainfo=$usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
grep -qF "<launchable type=\"desktop-id\">$desktop_id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch $desktop_id.desktop"
# The screenshot only where the build was told it is published, never under
# an address made up for it.
screenshot_url=$(sed -n 's/^MIRN_SCREENSHOT_URL:STRING=//p' "$build/CMakeCache.txt")
if [[ -n $screenshot_url ]]; then
  grep -qF "<image>$screenshot_url</image>" "$metainfo" || fail "metainfo lacks the screenshot"
else
  ! grep -q '<screenshot' "$metainfo" || fail "metainfo names a screenshot nobody published"
fi
# With an address given, the screenshot is there, and the metainfo still valid.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cmake -DOUT="$scratch/shot.metainfo.xml" -DMIRN_SCREENSHOT_URL=https://example.org/screenshot.png \
  -P "$here/write_metainfo.cmake" || fail "the metainfo with a screenshot could not be written"
grep -qF '<image>https://example.org/screenshot.png</image>' "$scratch/shot.metainfo.xml" ||
  fail "the metainfo given a screenshot address lacks it"
appstreamcli validate --no-net --pedantic "$scratch/shot.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli validate, with a screenshot: $(cat "$scratch/appstream.log")"
# The media types the metainfo provides are those the desktop entry opens.
desktop_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
metainfo_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo")
[[ -n $desktop_types && $desktop_types == "$metainfo_types" ]] ||
  fail "media types differ: desktop entry $desktop_types, metainfo $metainfo_types"
# Both entries and the package say what Mirn reads today.
for line in "Comment=Convert address lists from CSV, workbooks or vCard for an address book" \
            "Comment[ja]=CSV・ブック・vCard の住所録を住所録用のファイルに変換"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
for word in .xlsx .ods .xls vCard UTF-16; do
  grep -qF "$word" "$metainfo" || fail "metainfo description does not name $word"
done
grep -qF '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo lacks the licence"
[[ $(head -c 8 "$usr/share/mirn/screenshot.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "the installed screenshot is no PNG"

# The licence as the package carries it, and a changelog dpkg can read.
grep -qF 'License: Expat' "$usr/share/doc/mirn/copyright" || fail "copyright names no licence"
grep -qF ' Permission is hereby granted, free of charge' "$usr/share/doc/mirn/copyright" ||
  fail "copyright lacks the licence text"
zcat "$usr/share/doc/mirn/changelog.gz" | head -1 | grep -qF "mirn ($version)" ||
  fail "the changelog is not of version $version"

# Each PNG is the size its folder names (width and height in the IHDR chunk).
for size in 16 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x$size/apps/mirn.png
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  dims=$(od -An -j16 -N8 -tu1 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [[ $dims == "${size}x$size" ]] || fail "$png is $dims"
done
grep -q '<svg[^>]*viewBox="0 0 32 32"' "$usr/share/icons/hicolor/scalable/apps/mirn.svg" ||
  fail "the SVG has no 32 x 32 view box"

# Manual pages: whole gzip files that man formats without a warning.
# The Japanese mirn-convert(1) is where man looks for a Japanese locale.
for page in man1/mirn man1/mirn-convert ja/man1/mirn-convert; do
  file=$usr/share/man/$page.1.gz
  gzip -t "$file" || fail "$file is not a whole gzip file"
  zcat "$file" | head -1 | grep -qF "\"Mirn $version\"" || fail "$page(1) is not of version $version"
  if command -v man >/dev/null; then
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$scratch/man.log")
    [[ ! -s $scratch/man.log ]] || fail "$page(1) warnings: $(cat "$scratch/man.log")"
    grep -q "^NAME\|^名前" <<<"$text" || fail "$page(1) has no NAME section"
  fi
done

# The staged programs: --version from the project version, the window program
# without any display.
out=$("$usr/bin/mirn-convert" --version) || fail "mirn-convert --version failed"
[[ $out == "mirn-convert (Mirn) $version" ]] || fail "mirn-convert --version said: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/mirn" --version) ||
  fail "mirn --version failed"
[[ $out == "mirn (Mirn) $version" ]] || fail "mirn --version said: $out"
out=$(printf 'a,b\r\n' | "$usr/bin/mirn-convert" --columns 2,1 - - | od -An -c | tr -s ' ')
[[ $out == ' " b " , " a " \r \n' ]] || fail "staged mirn-convert - - wrote: $out"

# Bash completion: options, and format names read from the settings file
# given with --settings (a name with a space comes back escaped).
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
ini=$scratch/Mirn.ini
{
  printf '[Mirn]\r\ntitles=06%02d0500%s01A B\r\n' $((2 + $(cp932 得意先 | wc -c))) "$(cp932 得意先)"
  printf '00=%-10s01\r\n01=%-10s02\r\n' name name
} >"$ini"
complete_words() {  # prints COMPREPLY, one a line, for the words given
  LC_ALL=C.UTF-8 bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _mirn_convert
           printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$usr/share/bash-completion/completions/mirn-convert" "$@"
}
out=$(complete_words "$usr/bin/mirn-convert" --li)
[[ $out == $'--list-formats\n--list-sheets\n--list-columns' ]] || fail "completing --li gave: $out"
# The sheets of the workbook named before --sheet.
book="$(cd "$(dirname "${BASH_SOURCE[0]}")/../data" && pwd)/sheetjs_meibo.xlsx"
out=$(complete_words "$usr/bin/mirn-convert" --header "$book" --sheet "")
[[ $out == $'名簿\nSheet2' ]] || fail "completing --sheet gave: $out"
out=$(complete_words "$usr/bin/mirn-convert" "$book" --sheet S)
[[ $out == Sheet2 ]] || fail "completing --sheet S gave: $out"
out=$(complete_words "$usr/bin/mirn-convert" --settings "$ini" --format "")
[[ $out == $'得意先\nA\\ B' ]] || fail "completing --format gave: $out"
out=$(complete_words "$usr/bin/mirn-convert" --settings "$ini" --format A)
[[ $out == 'A\ B' ]] || fail "completing --format A gave: $out"
out=$(complete_words "$usr/bin/mirn-convert" --encoding utf-1)
[[ $out == $'utf-16le\nutf-16be' ]] || fail "completing --encoding utf-1 gave: $out"
out=$(complete_words "$usr/bin/mirn-convert" --header --check --pro)
[[ $out == --progress ]] || fail "completing --pro gave: $out"
out=$(cd "$scratch" && complete_words "$usr/bin/mirn-convert" --tab Mirn.i)
[[ $out == Mirn.ini ]] || fail "completing a file name gave: $out"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "staged install checked"
