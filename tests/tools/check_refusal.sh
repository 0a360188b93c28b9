#!/bin/sh
# check_refusal.sh KIND STATUS PATTERN COMMAND...: runs COMMAND and checks that
# it exits with STATUS, prints nothing on standard output, and on standard
# error one line matching PATTERN (an extended regular expression), followed
# for KIND "usage" by the tool's usage line. KIND "line" expects the one line
# alone; "nodisplay" too, with no display in COMMAND's environment; "help"
# expects the tool's whole usage text.
kind=$1 status=$2 pattern=$3
shift 3
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
got=0
if [ "$kind" = nodisplay ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" >"$out" 2>"$err" || got=$?
else
  "$@" >"$out" 2>"$err" || got=$?
fi
fail() { echo "$*"; echo "-- stderr:"; cat "$err"; exit 1; }
[ "$got" -eq "$status" ] || fail "exit status $got, expected $status"
[ ! -s "$out" ] || fail "unexpected output: $(head -c 200 "$out")"
head -n 1 "$err" | grep -Eq -- "$pattern" || fail "first line does not match: $pattern"
lines=$(wc -l <"$err")
if [ "$kind" = help ]; then
  [ "$lines" -gt 2 ] || fail "$lines lines, expected the usage text"
elif [ "$kind" = usage ]; then
  [ "$lines" -eq 2 ] || fail "$lines lines, expected the fault and the usage line"
  tool=$(basename "$1")
  sed -n 2p "$err" | grep -q "^usage: $tool" || fail "second line is not the usage line"
else
  [ "$lines" -eq 1 ] || fail "$lines lines, expected one"
fi
