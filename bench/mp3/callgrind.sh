#!/usr/bin/env bash
# Instructions per second of decoded audio, counted by callgrind inside the
# frame decoder only, for 44.1 kHz stereo at 128 kbit/s and 22.05 kHz mono at
# 64 kbit/s (10 s of generated sound each, encoded by lame).
# Usage: bench/mp3/callgrind.sh [BUILD_DIR]   (needs valgrind, sox and lame)
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dec=$build/tools/mp3dec/mp3dec
sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 10 pluck C3 pluck E3 pluck G3 \
  synth 10 pinknoise mix vol -6dB 2>/dev/null
count() { # mp3 -> instructions inside the frame decoder
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='DecodeMp3Frame*' \
    "$dec" "$1" "$work/out.pcm" >/dev/null 2>"$work/log"
  grep -E '^summary:|^totals:' "$work/cg.out" | head -1 | awk '{print $2}'
}
for file in "stereo44k_128:-b 128 -m j" "mono22k_64:--resample 22.05 -b 64 -m m"; do
  name=${file%%:*}
  lame -t --quiet ${file#*:} "$work/music.wav" "$work/$name.mp3"
  seconds=$(mpg123 -q --no-gapless -s "$work/$name.mp3" 2>/dev/null | wc -c)
  rate=$([ "$name" = stereo44k_128 ] && echo $((44100 * 4)) || echo $((22050 * 2)))
  instructions=$(count "$work/$name.mp3")
  echo "{\"file\": \"$name\", \"audio_seconds\": $(awk "BEGIN {print $seconds / $rate}"), \"instructions_per_audio_second\": $(awk "BEGIN {printf \"%.0f\", $instructions / ($seconds / $rate)}")}"
done
