#!/usr/bin/env bash
# Instruction budgets of the VP3 decoder at 176 x 144: instructions counted by
# callgrind inside Vp3DecodeFrame per frame of the "pan" pattern at quality 48,
# for key frames (30 frames, every one a key frame) and inter frames (30
# frames with one key frame, whose share is taken off by the key-frame
# figure), decoded once each by vp3dec from the Release tree.
# Prints one JSON line per workload; exits 1 when a figure is over its budget.
# Usage: bench/vp3/budget.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
build=${1:-build}
enc=$build/tools/vp3enc/vp3enc
dec=$build/tools/vp3dec/vp3dec
for tool in "$enc" "$dec"; do [ -x "$tool" ] || { echo "budget: $tool not built" >&2; exit 2; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
over=0
count() { # stream -> instructions inside the decode calls
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='Vp3DecodeFrame*' \
    "$dec" "$1" "$work/out.yuv" >/dev/null 2>"$work/log"
  grep -E '^summary:|^totals:' "$work/cg.out" | head -1 | awk '{print $2}'
}
report() { # name, instructions, budget
  echo "{\"workload\": \"$1\", \"instructions\": $2, \"budget\": $3}"
  [ "$2" -le "$3" ] || over=1
}
"$enc" --size 176x144 --frames 30 --pattern pan --quality 48 --keyint 1 "$work/key.vp3s" >/dev/null
"$enc" --size 176x144 --frames 30 --pattern pan --quality 48 --keyint 1000 "$work/inter.vp3s" >/dev/null
key=$(($(count "$work/key.vp3s") / 30))
inter=$((($(count "$work/inter.vp3s") - key) / 29))
report vp3_key_frame_176x144_pan_q48 $key 1252000
report vp3_inter_frame_176x144_pan_q48 $inter 973000
exit $over
