#!/usr/bin/env bash
# Runs the console examples of the README and of the manual as they are
# written, in a home folder of their own with pictures in the places they
# name, and the profiles they show as the profiles they use: every command
# must end without an error line and leave its outputs. The output folders
# they name do not exist yet, as on a new account.
#   tests/docs_examples.sh PROGRAM README MANUAL SAMPLES
set -euo pipefail
program=$(realpath "$1") readme=$(realpath "$2") manual=$(realpath "$3") samples=$(realpath "$4")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_RUNTIME_DIR" "$home/pictures" "$home/shared/in"
cp "$samples"/*.bmp "$home/pictures/"
cp "$samples"/*.bmp "$home/shared/in/"
cp "$samples/landscape-24bit.bmp" "$home/pictures/photo.bmp"
printf '%s\n' "$home/pictures/palette-8bit.bmp" "$home/pictures/more" > "$home/list.txt"
mkdir -p "$home/pictures/more" && cp "$samples"/more/*.bmp "$home/pictures/more/"
# The profiles as the README and the manual show them.
sed -n '/^    \[CLI\]/,/^$/p' "$readme" | sed 's/^    //' > "$home/settings.ini"
sed -n '/^<pre>\[CLI\]/,/<\/pre>/p' "$manual" | sed 's/<\/\?pre>//g' > "$home/web.ini"
sed -n '/^<pre>; Quillmark/,/<\/pre>/p' "$manual" | sed 's/<\/\?pre>//g' > "$home/job.ini"
grep -q JPG-QUALITY "$home/settings.ini" && grep -q JPG-QUALITY "$home/web.ini" && grep -q jpg-quality "$home/job.ini"

commands=$( (grep '^    quillmark ' "$readme" | sed 's/^    //; s/ *#.*$//'
             sed 's/<[^>]*>//g' "$manual" | grep '^quillmark ') |
           grep -v -- ' -t \| -u\b' |
           sed "s#~/#$home/#g; s#/home/me/#$home/#g; s#/shared/#$home/shared/#g")
count=0
cd "$home"
while IFS= read -r command; do
  [[ -z $command ]] && continue
  # A watch runs until stopped: it is given a few seconds and a SIGTERM.
  [[ $command == *--watch* ]] && run=(timeout --preserve-status -s TERM 3 "$program") || run=("$program")
  output=$("${run[@]}" ${command#quillmark } 2>&1) || { echo "failed: $command"; exit 1; }
  if grep -q 'Error' <<< "$output"; then
    echo "error from: $command"
    echo "$output"
    exit 1
  fi
  count=$((count + 1))
done <<< "$commands"
for output in out/landscape-24bit.jpg converted/palette-8bit.jpg converted/stencil-1bit.jpg \
              pictures/photo.jpg out/palette-8bit.jpg run.jsonl; do
  [[ -s $output ]] || { echo "missing output: $output"; exit 1; }
done
echo "docs examples: $count commands ran as written"
