#!/usr/bin/env bash
# Runs the commands the README and the user's pages of docs/ show, as a reader
# would type them on a fresh machine: every line of their indented shell
# blocks, and the README's inline `mirn-convert --...` and `mirn --...`.
#
# - A line that runs mirn-convert or mirn is run in a scratch folder holding
#   the files the pages name (copies of tests/data), and must end with status
#   0 or 1 (warnings) and write the .mrs file it names.
# - A block of `$ ` lines is a transcript: `$ cat FILE` before FILE exists
#   makes it of the text shown (CP932, as the pages' files are); after, it must
#   show that text; a command's shown output must be what it prints.
# - The synopsis block of docs/batch.md must be the synopsis of --help.
# - Any other command must be one of those listed below with the test that
#   covers it; a command none of these knows fails the test, so a new one is
#   never left unchecked.
# Arguments: source directory, build directory, scratch directory.
set -uo pipefail
src=$1 build=$2 scratch=$3

pages=(README.md docs/batch.md docs/sources.md docs/workbooks-and-contacts.md docs/items.md
       docs/formats-and-settings.md docs/safety.md docs/window.md)

# The files the pages name, and the samples they stand for.
declare -A fixtures=(
  [meibo.csv]=meibo.csv
  [meibo.txt]=meibo.txt
  [header_sjis.csv]=header_sjis.csv
  [contacts.csv]=contacts_utf8.csv
  [contacts.vcf]=contacts_v30.vcf
  [export.csv]=excel_utf8_bom.csv
  [export.txt]=excel_unicode.txt
  [meibo.xlsx]=sheetjs_meibo.xlsx
)

# Commands run elsewhere, as patterns of the whole line, and where.
known_elsewhere=(
  "scripts/run|starts the window: the window tests run its program"
  "scripts/test|is this test suite"
  "scripts/package|run by hand: it builds the package and runs lintian, desktop-file-validate and appstreamcli"
  "sudo apt install ./build-package/mirn_\\*.deb|installs the package scripts/package checks"
  "sudo apt remove mirn|removes the installed package"
  "cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr/local|configures a build as this suite's"
  "cmake --build build -j\"\\\$(nproc)\"|builds the build as this suite's"
  "sudo cmake --install build|install.staged installs the build into a staging folder and checks it"
)

failures=0 ran=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$scratch" && mkdir -p "$scratch"
export PATH="$build:$PATH"
export XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state"

# A scratch folder with the pages' files in it.
fresh_folder() {
  local dir
  dir=$(mktemp -d "$scratch/run.XXXXXX")
  local name
  for name in "${!fixtures[@]}"; do cp "$src/tests/data/${fixtures[$name]}" "$dir/$name"; done
  echo "$dir"
}

# Runs one command line of page $1, line $2, in a fresh folder.
run_line() {
  local where=$1 command=$2
  if [[ $command == mirn\ * && ! -x $build/mirn ]]; then
    echo "skipped (no window program in this build): $command"
    return
  fi
  local dir status
  dir=$(fresh_folder)
  (cd "$dir" && bash -c "$command" >"$dir/.out" 2>"$dir/.err")
  status=$?
  ran=$((ran + 1))
  if ((status > 1)); then
    fail "$where: $command: status $status: $(cat "$dir/.err")"
    return
  fi
  local last=${command##* }
  if [[ $last == *.mrs && ! -s $dir/$last ]]; then
    fail "$where: $command: wrote no $last"
  fi
}

# The lines of the block that start at page $1, line $2 (in the file $3).
check_block() {
  local page=$1 first=$2 file=$3
  local -a lines
  mapfile -t lines <"$file"
  if [[ ${lines[0]} == "mirn-convert ["* ]]; then
    local shown help
    shown=$(printf '%s ' "${lines[@]}" | tr -s ' ')
    help=$(mirn-convert --help | sed -n '1,/^$/p' | sed 's/^usage: //' | tr '\n' ' ' | tr -s ' ')
    [[ $shown == "$help" ]] || fail "$page:$first: the synopsis is not that of --help: $help"
    ran=$((ran + 1))
    return
  fi
  if [[ ${lines[0]} == '$ '* ]]; then
    check_transcript "$page" "$first" "${lines[@]}"
    return
  fi
  local i line known entry
  for i in "${!lines[@]}"; do
    line=${lines[$i]}
    line=$(sed -E 's/ {2,}#.*$//' <<<"$line")  # a comment beside the command
    if [[ $line == mirn-convert\ * || $line == mirn\ * ]]; then
      run_line "$page:$((first + i))" "$line"
      continue
    fi
    known=""
    for entry in "${known_elsewhere[@]}"; do
      [[ $line == ${entry%%|*} ]] && known=${entry#*|}
    done
    [[ -n $known ]] || fail "$page:$((first + i)): a command this test does not know: $line"
  done
}

# A transcript: `$ ` lines and the text each shows.
check_transcript() {
  local page=$1 first=$2
  shift 2
  local -a lines=("$@")
  local dir
  dir=$(mktemp -d "$scratch/transcript.XXXXXX")
  local i=0 n=${#lines[@]}
  while ((i < n)); do
    local command=${lines[$i]#\$ }
    command=$(sed -E 's/ {2,}\(.*\)$//' <<<"$command")  # a note beside the command
    local at=$((first + i))
    local shown=""
    i=$((i + 1))
    while ((i < n)) && [[ ${lines[$i]} != '$ '* ]]; do
      shown+="${lines[$i]}"$'\n'
      i=$((i + 1))
    done
    ran=$((ran + 1))
    if [[ $command =~ ^cat\ ([^ ]+)$ ]]; then
      local file=${BASH_REMATCH[1]}
      if [[ ! -e $dir/$file ]]; then
        printf '%s' "$shown" | iconv -f UTF-8 -t CP932 >"$dir/$file" ||
          fail "$page:$at: the text shown for $file is not CP932"
      else
        local printed
        printed=$(iconv -f CP932 -t UTF-8 "$dir/$file" | tr -d '\r')
        [[ $printed$'\n' == "$shown" ]] || fail "$page:$at: $file holds $printed"
      fi
      continue
    fi
    local printed status
    printed=$(cd "$dir" && bash -c "$command" 2>"$dir/.err")
    status=$?
    ((status <= 1)) || fail "$page:$at: $command: status $status: $(cat "$dir/.err")"
    if [[ -n $shown && $printed$'\n' != "$shown" ]]; then
      fail "$page:$at: $command printed $printed"
    fi
  done
}

# The indented blocks of each page, one file each (the same rule as the
# pages' Markdown: four spaces after a blank line, not a list item).
for page in "${pages[@]}"; do
  blocks=$scratch/blocks/$page
  mkdir -p "$blocks"
  awk -v out="$blocks" '
    function is_item(s) { return s ~ /^([-*]|[0-9]+\.)[ \t]/ }
    {
      stripped = $0; sub(/^ +/, "", stripped)
      indent = length($0) - length(stripped)
      if (stripped == "") { blank = 1; next }
      if ((blank || code) && indent >= 4 && !is_item(stripped)) {
        if (!code) { file = out "/" NR; code = 1 }
        print stripped > file
      } else {
        if (code) close(file)
        code = 0
      }
      blank = 0
    }' "$src/$page"
  for file in "$blocks"/*; do
    [[ -e $file ]] || continue
    check_block "$page" "$(basename "$file")" "$file"
  done
done

# The README's inline commands that run as they stand (no placeholders).
while IFS= read -r command; do
  [[ $command =~ [A-Z]{3,} ]] && continue
  run_line "README.md (inline)" "$command"
done < <(grep -oE '`(mirn-convert|mirn) --[^`]*`' "$src/README.md" | tr -d '`' | sort -u)

if ((failures > 0)); then
  echo "$failures check(s) of the pages' commands failed" >&2
  exit 1
fi
echo "the pages' commands: $ran run or compared, all as the pages say"
