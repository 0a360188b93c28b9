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

# A failed task: status 1 and one line. A bad command line: status 2, the
# fault and the usage line.
fails() {
  status=0
  "$tool" "$@" 2> err || status=$?
  [ "$status" -eq 1 ] || { echo "status $status, not 1: $*"; exit 1; }
  [ "$(wc -l < err)" -eq 1 ] || { echo "not one line: $*"; cat err; exit 1; }
  grep -q '^arktool: ' err
}
misused() {
  status=0
  "$tool" "$@" 2> err || status=$?
  [ "$status" -eq 2 ] || { echo "status $status, not 2: $*"; exit 1; }
  [ "$(wc -l < err)" -eq 2 ] && sed -n 2p err | grep -q '^usage: arktool ' || { echo "no usage line: $*"; cat err; exit 1; }
}
head -c 100 t.ark > cut.ark
fails list cut.ark
grep -q '^arktool: cut.ark is not an archive: ' err
fails extract t.ark missing out
fails extract cut.ark a.txt out
fails create x.ark a.txt --name A.TXT=a.txt
fails create x.ark nonexistent
misused list
misused frobnicate
misused
misused create
misused create x.ark --name
misused list --bogus t.ark
misused extract t.ark a.txt
[ ! -e x.ark ] && [ ! -e out ]
echo ok
