#!/usr/bin/env bash
# Instruction budgets of the VP3 decoder at 176 x 144 (run by
# scripts/budgets.sh): instructions inside Vp3DecodeFrame per frame of the
# "pan" pattern at quality 48 (`vp3enc --quality 48 --pattern pan`), for key
# frames (30 frames, every one a key frame) and inter frames (30 frames with
# one key frame, whose share is taken off by the key-frame figure), decoded
# once each by vp3dec.
# Usage: bash bench/vp3/budget.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
source scripts/callgrind.sh

cmake --build "$build" --target vp3enc vp3dec >/dev/null

encode() { # file keyint
  "$build/tools/vp3enc/vp3enc" --size 176x144 --frames 30 --pattern pan --quality 48 --keyint "$2" \
    "$cg_work/$1" >/dev/null
}
encode key.vp3s 1
encode inter.vp3s 1000
key=$(($(cg_count 'Vp3DecodeFrame*' "$build/tools/vp3dec/vp3dec" "$cg_work/key.vp3s" "$cg_work/out.yuv") / 30))
inter=$((($(cg_count 'Vp3DecodeFrame*' "$build/tools/vp3dec/vp3dec" "$cg_work/inter.vp3s" "$cg_work/out.yuv") - key) / 29))
# Targets: 0.9 M a key frame, 0.7 M an inter frame; until a figure reaches
# its target its budget is the best figure reached plus 2 %.
budget_line vp3.key_frame_176x144_pan_q48 "$key" 900000
budget_line vp3.inter_frame_176x144_pan_q48 "$inter" 700000
exit $((budget_over > 0))
