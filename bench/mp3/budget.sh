#!/usr/bin/env bash
# Instruction budget of the MP3 frame decoder: instructions counted by
# callgrind inside DecodeMp3Frame per second of decoded audio, for 10 s of
# generated music (repeatable noise) encoded by lame at 44.1 kHz stereo,
# 128 kbit/s, decoded once by mp3dec from the Release tree.
# Prints one JSON line per workload; exits 1 when a figure is over its budget.
# Usage: bench/mp3/budget.sh [BUILD_DIR]   (needs valgrind, sox and lame)
set -euo pipefail
build=${1:-build}
dec=$build/tools/mp3dec/mp3dec
[ -x "$dec" ] || { echo "budget: $dec not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
over=0
sox -R -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 10 pluck C3 pluck E3 pluck G3 \
  synth 10 pinknoise mix vol -6dB 2>/dev/null
workload() { # name, budget per audio second, lame options
  local name=$1 budget=$2
  shift 2
  lame -t --quiet "$@" "$work/music.wav" "$work/$name.mp3"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='DecodeMp3Frame*' \
    "$dec" "$work/$name.mp3" "$work/out.pcm" >"$work/summary.json" 2>"$work/log"
  local total frames rate
  total=$(grep -E '^summary:|^totals:' "$work/cg.out" | head -1 | awk '{print $2}')
  frames=$(sed -E 's/.*"frames_decoded": ([0-9]+).*/\1/' "$work/summary.json")
  rate=$(sed -E 's/.*"sample_rate": ([0-9]+).*/\1/' "$work/summary.json")
  local perSecond=$((total * rate / (frames * 1152)))
  echo "{\"workload\": \"$name\", \"instructions\": $perSecond, \"budget\": $budget}"
  [ "$perSecond" -le "$budget" ] || over=1
}
workload mp3_stereo44k_128k_per_second 20700000 -b 128 -m j
exit $over
