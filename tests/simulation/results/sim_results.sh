#!/usr/bin/env bash
# Prints everything the simulation and the computer opponent compute over a
# fixed set of runs, one line each: the simhash sweep, the event-log hash of
# every game's break on both tables, the random-shot fuzz (summary hash and a
# few printed shots), the benchmark workloads when the tree has them, and whole
# computer-vs-computer games turn by turn. Speed-ups must leave every line as
# it is; check_results.sh compares the lines with expected.txt.
# Usage: sim_results.sh BUILD_DIR
set -euo pipefail
build=$1
simcli=$build/tools/simcli/simcli
hash_of() { grep -o '"hash":"[0-9a-f]*"' | tail -1; }

echo "simhash $("$build/tools/simhash/simhash")"
for game in practice straight eight nine rotation six ten; do
  for table in small large; do
    for seed in 0 1 2; do
      echo "break $game $table $seed $("$simcli" break --game $game --table $table --seed $seed | hash_of)"
    done
  done
done
echo "break eight small 5 speed 200 $("$simcli" break --game eight --table small --seed 5 --speed 200 | hash_of)"
for seed in 1 2; do
  echo "fuzz $seed $("$simcli" fuzz --shots 1000 --seed $seed | hash_of)"
done
for shot in 0 17 345 999; do
  echo "fuzz 3 print $shot $("$simcli" fuzz --shots 1000 --seed 3 --print $shot | hash_of)"
done
if [ -x "$build/bench/physics/sim_workloads" ]; then
  for w in break15 break8 random random16; do
    echo "workload $("$build/bench/physics/sim_workloads" $w)"
  done
fi
for game in straight eight nine; do
  "$simcli" aivsai --game $game --games 2 --level 12 --seed 1 --turns 1 | sed "s/^/aivsai $game /"
done
"$simcli" aivsai --game ten --games 1 --level 8 --seed 4 --turns 1 --table large | sed "s/^/aivsai ten /"
"$simcli" aiturn --game eight --level 12 --seed 4 | sed "s/^/aiturn eight /"
