#!/usr/bin/env bash
# Instructions of one level-12 computer turn per bench position, counted by
# callgrind inside PollComputerTurn only, and the most spent in any one call
# of it (the longest think step).
# Usage: bench/computer_turn/callgrind.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
build=${1:-build}
bench=$build/bench/computer_turn/computer_turn_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for position in 0 1 2; do
  FELTMOOR_TURN_POSITION=$position valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    --toggle-collect='PollComputerTurn()' --dump-after='PollComputerTurn()' \
    "$bench" >"$work/turn.json" 2>"$work/log"
  total=0
  longest=0
  for f in "$work"/cg.out*; do
    n=$(grep -E '^summary:|^totals:' "$f" | head -1 | awk '{print $2}')
    n=${n:-0}
    total=$((total + n))
    if [ "$n" -gt "$longest" ]; then longest=$n; fi
  done
  rm -f "$work"/cg.out*
  echo "{\"position\": $position, \"turn\": $(cat "$work/turn.json"), \"instructions_per_turn\": $total, \"longest_step_instructions\": $longest}"
done
