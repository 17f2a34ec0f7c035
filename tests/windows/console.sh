#!/usr/bin/env bash
# The console program on Windows, under Wine, where it differs from Linux:
# the command line read from the system's string, names outside the ANSI
# code page, redirected output, a file another program holds, the watch
# with its links leading out, and the named mutex of a second instance.
#   console.sh WINDOWS_PROGRAM HOLD_FILE_PROGRAM PICTURE_WRITER
set -euo pipefail
program=$1 holder=$2 writer=$3
work=$(mktemp -d)
stop() {
  pkill -f "quillmark.exe.*${work##*/}" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
"$writer" "$work/pictures"
windows() { echo "Z:${1//\//\\}"; }
failures=0
check() {
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1" >&2; failures=$((failures + 1)); fi
}
# Waits up to ten seconds for the file to hold the text.
wait_for() {
  for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# A quoted folder with spaces and its trailing backslash, names in three
# scripts; the output redirected is UTF-8 with CR LF.
mkdir -p "$work/in put"
cp "$work/pictures/24bit.bmp" "$work/in put/日本-Ωmega-ñ.bmp"
wine "$program" "--input=$(windows "$work/in put/")" -o "$(windows "$work/out")" >"$work/log.txt"
check "a name outside the ANSI code page converted" test -s "$work/out/日本-Ωmega-ñ.jpg"
check "redirected output ends its lines with CR LF" grep -q $'Files converted: 1 of 1\r$' "$work/log.txt"
wine "$program" -d -i "$(windows "$work/in put/日本-Ωmega-ñ.bmp")" -o "$(windows "$work/one")" >"$work/log.txt"
check "a name outside the ANSI code page read from the command line" \
  grep -qF "Saving As: $(windows "$work/one/")日本-Ωmega-ñ.jpg" "$work/log.txt"

# A file held without sharing fails with its reason; the others convert.
mkdir -p "$work/held"
cp "$work/pictures/8bit.bmp" "$work/pictures/4bit.bmp" "$work/held/"
wine "$holder" "$(windows "$work/held/8bit.bmp")" 20 >"$work/holder.txt" &
check "the other program holds the file" wait_for "$work/holder.txt" held
wine "$program" -d -i "$(windows "$work/held")" -o "$(windows "$work/held-out")" >"$work/log.txt"
check "a held file fails with its reason" grep -q "Reason: the file is in use by another program" "$work/log.txt"
check "the file beside it converts" test -s "$work/held-out/4bit.jpg"
check "nothing is written for the held file" test ! -e "$work/held-out/8bit.jpg"
pkill -f "hold_file.exe.*${work##*/}" || true

# The watch: a file in a folder made later converts once it has settled;
# links to a file and to a folder outside are not read.
mkdir -p "$work/watched" "$work/outside/tree"
cp "$work/pictures/24bit.bmp" "$work/outside/secret.bmp"
cp "$work/pictures/24bit.bmp" "$work/outside/tree/deep.bmp"
wine "$program" -i "$(windows "$work/watched")" -o "$(windows "$work/watch-out")" --watch >"$work/watch.txt" 2>&1 &
check "the watch starts" wait_for "$work/watch.txt" "Watching"
mkdir "$work/watched/new"
cp "$work/pictures/4bit.bmp" "$work/watched/new/arrived.bmp"
ln -s "$work/outside/secret.bmp" "$work/watched/link.bmp"
ln -s "$work/watched/new/arrived.bmp" "$work/watched/inner-link.bmp"
ln -s "$work/outside/tree" "$work/watched/tree"
wine "$program" -i "$(windows "$work/watched")" -o "$(windows "$work/watch-out")" --watch --exit-code \
  >"$work/second.txt" 2>&1 && status=0 || status=$?
check "a second watch of the job ends at once" test "$status" -ne 0
check "it says who holds the lock" grep -q "not started: a watch of the same job (process [0-9]*) holds the lock" \
  "$work/second.txt"
for _ in $(seq 150); do [[ -s $work/watch-out/new/arrived.jpg ]] && break; sleep 0.1; done
check "an arrival in a new folder converts" test -s "$work/watch-out/new/arrived.jpg"
for _ in $(seq 50); do [[ -s $work/watch-out/inner-link.jpg ]] && break; sleep 0.1; done
check "a link that stays inside is read" test -s "$work/watch-out/inner-link.jpg"
check "a link to a file outside is not read" test ! -e "$work/watch-out/link.jpg"
check "a link to a folder outside is not read" test ! -e "$work/watch-out/tree/deep.jpg"

[[ $failures -eq 0 ]]
