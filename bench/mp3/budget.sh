#!/usr/bin/env bash
# Instruction budget of the MP3 frame decoder (run by scripts/budgets.sh):
# instructions inside DecodeMp3Frame per second of decoded audio, for 10 s of
# generated music (repeatable noise) encoded by lame at 44.1 kHz stereo,
# 128 kbit/s, decoded once by mp3dec.
# Usage: bash bench/mp3/budget.sh [BUILD_DIR]   (needs valgrind, sox and lame)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
source scripts/callgrind.sh

cmake --build "$build" --target mp3dec >/dev/null

sox -R -n -r 44100 -c 2 -b 16 "$cg_work/music.wav" synth 10 pluck C3 pluck E3 pluck G3 \
  synth 10 pinknoise mix vol -6dB 2>/dev/null
workload() { # name budget lame-options...
  local name=$1 budget=$2
  shift 2
  lame -t --quiet "$@" "$cg_work/music.wav" "$cg_work/$name.mp3"
  local n frames rate
  n=$(cg_count 'DecodeMp3Frame*' "$build/tools/mp3dec/mp3dec" "$cg_work/$name.mp3" "$cg_work/out.pcm")
  frames=$(sed -E 's/.*"frames_decoded": ([0-9]+).*/\1/' "$cg_stdout")
  rate=$(sed -E 's/.*"sample_rate": ([0-9]+).*/\1/' "$cg_stdout")
  budget_line "mp3.$name" $((n * rate / (frames * 1152))) "$budget"
}
# Target: 10 M a second. Until a figure reaches its target its budget is the
# best figure reached plus 2 %, so that it cannot slip back.
workload stereo44k_128k_per_second 10000000 -b 128 -m j
exit $((budget_over > 0))
