#!/usr/bin/env bash
# The game's heap high-water mark over a whole career match, measured with
# valgrind's massif on the headless backend: start-up, the menus, a new
# career's film, the map, the Garage loaded, a race to 3 with the player's
# strokes and the computer's turns, the settlement, back to the menu and Quit
# (the runner script tests/e2e/career_first_match.script, seed 1).
#
# Printed beside the 4,500,000 bytes the game asks for at start-up. The
# start-up probe of that size (CreateMainWindow's AllocateProgramMemory, freed
# at once; the call is a tail call, so both names are left out) is not
# counted; headless, SDL allocates nothing (it is not started), and the wave
# output keeps no capture without FELTMOOR_AUDIO_WAV, so every byte counted is
# the game's or its C++ runtime's.
#
# usage: bench/memory/massif.sh [BUILD_DIR]   (default build/, Release; takes a few minutes)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
game=$build/game/feltmoor
[ -x "$game" ] || { echo "massif.sh: $game is not built (cmake --build $build --target feltmoor default_content)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "massif.sh: valgrind is not installed (scripts/deps.sh)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

FELTMOOR_BACKEND=headless FELTMOOR_DATA=$build/content FELTMOOR_HOME=$out/home \
  valgrind --tool=massif --massif-out-file="$out/massif.out" --ignore-fn='AllocateProgramMemory(unsigned long)' \
  --ignore-fn='CreateMainWindow(void*, int)' \
  --detailed-freq=1000000 --max-snapshots=200 \
  "$game" --seed 1 --script tests/e2e/career_first_match.script --log "$out/log.jsonl" --frames "$out/frames" >/dev/null 2>"$out/valgrind.txt" || {
  echo "massif.sh: the run failed:" >&2
  tail -5 "$out/valgrind.txt" >&2
  exit 1
}
grep -q '"event":"match_over"' "$out/log.jsonl" || { echo "massif.sh: the match was not played to its end" >&2; exit 1; }

awk -v limit=4500000 '
  /^mem_heap_B=/ { heap = substr($0, 12) + 0 }
  /^mem_heap_extra_B=/ {
    extra = substr($0, 18) + 0
    if (heap > peak) { peak = heap; peakExtra = extra }
  }
  END {
    printf "heap high-water mark: %d bytes requested (%.2f MB), %d with the allocator'"'"'s overhead\n", peak, peak / 1e6, peak + peakExtra
    printf "the game asks for:    %d bytes (4.5 MB) at start-up: the peak is %.0f %% of it\n", limit, 100 * peak / limit
  }' "$out/massif.out"
echo "largest holders at the peak (ms_print):"
ms_print "$out/massif.out" | awk '/^ *n *time/ {n++} /peak/ {p = 1} p && /^->/ { print; if (++k == 12) exit }' | cut -c1-160
