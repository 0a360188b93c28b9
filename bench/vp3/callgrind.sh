#!/usr/bin/env bash
# Instructions per decoded frame at 176 x 144, counted by callgrind inside
# the decoder only: all key frames, and a long run of inter frames (its one
# key frame's count is taken off using the key-frame figure).
# Usage: bench/vp3/callgrind.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
enc=$build/tools/vp3enc/vp3enc
dec=$build/tools/vp3dec/vp3dec
count() { # stream -> instructions inside the decode calls
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='Vp3DecodeFrame*' \
    "$dec" "$1" "$work/out.yuv" >/dev/null 2>"$work/log"
  grep -E '^summary:|^totals:' "$work/cg.out" | head -1 | awk '{print $2}'
}
for pattern in pan moving; do
  "$enc" --size 176x144 --frames 30 --pattern $pattern --quality 20 --keyint 1 "$work/key.vp3s"
  "$enc" --size 176x144 --frames 30 --pattern $pattern --quality 20 --keyint 1000 "$work/inter.vp3s"
  key=$(count "$work/key.vp3s")
  inter=$(count "$work/inter.vp3s")
  perKey=$((key / 30))
  perInter=$(((inter - perKey) / 29))
  echo "{\"pattern\": \"$pattern\", \"key_instructions_per_frame\": $perKey, \"inter_instructions_per_frame\": $perInter}"
done
