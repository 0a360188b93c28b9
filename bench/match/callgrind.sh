#!/usr/bin/env bash
# Instructions per drawn frame of a break played through the play controller,
# counted by callgrind inside the play loop's passes only, halls 0 and 3.
# Usage: bench/match/callgrind.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
build=${1:-build}
bench=$build/bench/match/bench_match
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for hall in 0 3; do
  FELTMOOR_BREAK_HALL=1 valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    --toggle-collect='PlayController::RunPass()' "$bench" \
    --benchmark_filter="BM_BreakThroughController/hall:$hall\$" >"$work/break.json" 2>"$work/log"
  total=$(grep -E '^summary:|^totals:' "$work/cg.out" | head -1 | awk '{print $2}')
  counts=$(grep '"frames"' "$work/break.json")
  frames=$(echo "$counts" | sed -E 's/.*"frames": ([0-9]+).*/\1/')
  passes=$(echo "$counts" | sed -E 's/.*"passes": ([0-9]+).*/\1/')
  echo "{\"hall\": $hall, \"frames\": $frames, \"passes\": $passes, \"instructions\": $total, \"instructions_per_frame\": $((total / frames)), \"instructions_per_pass\": $((total / passes))}"
  rm -f "$work"/cg.out*
done
