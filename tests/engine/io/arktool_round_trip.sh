#!/bin/sh
# arktool: create, list and extract give back every file byte for byte; bad
# input ends with a one-line error and a non-zero status.
set -eu
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'hello' > a.txt
head -c 3000 /dev/urandom > music.bin
: > empty.dat
"$tool" create t.ark a.txt --name Garage.mp3=music.bin empty.dat
"$tool" list t.ark > listing
printf 'a.txt\t796\t5\nGarage.mp3\t801\t3000\nempty.dat\t3801\t0\n' | cmp - listing
"$tool" list --json t.ark | grep -q '"name": "Garage.mp3", "offset": 801, "size": 3000'
"$tool" extract t.ark GARAGE.mp3 out.bin && cmp out.bin music.bin
"$tool" extract t.ark a.TXT - | cmp - a.txt
"$tool" extract t.ark empty.dat out.dat && cmp out.dat empty.dat
[ "$(wc -c < t.ark)" -eq 3801 ]
"$tool" --help | grep -q '^usage: arktool create'

fails() {
  if "$tool" "$@" 2> err; then echo "should have failed: $*"; exit 1; fi
  [ "$(wc -l < err)" -eq 1 ] || { echo "not one line: $*"; cat err; exit 1; }
  grep -q '^arktool: error: ' err
}
head -c 100 t.ark > cut.ark
fails list cut.ark
fails extract t.ark missing out
fails extract cut.ark a.txt out
fails create x.ark a.txt --name A.TXT=a.txt
fails create x.ark nonexistent
fails list
fails frobnicate
[ ! -e x.ark ] && [ ! -e out ]
echo ok
