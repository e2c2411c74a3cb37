#!/bin/sh
# Runs a reader (the first argument, a script beside this one) over a file
# and compares what it printed with the file that holds what it printed when
# the fixture was made. Usage: compare.sh READER FILE EXPECTED
set -eu
out=$(/usr/bin/python3 "$(dirname "$0")/$1" "$2")
expected=$(cat "$3")
if [ "$out" != "$expected" ]; then
  printf '%s\n' "$out" | diff "$3" - || true
  exit 1
fi
