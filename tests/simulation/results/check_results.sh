#!/usr/bin/env bash
# The simulation's results, unchanged: sim_results.sh against expected.txt.
# Lines of the benchmark workloads are compared only when the tree built them.
# Usage: check_results.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
got=$(mktemp)
want=$(mktemp)
trap 'rm -f "$got" "$want"' EXIT
bash "$here/sim_results.sh" "$1" >"$got"
if grep -q '^workload ' "$got"; then
  cp "$here/expected.txt" "$want"
else
  grep -v '^workload ' "$here/expected.txt" >"$want"
fi
if ! diff -u "$want" "$got"; then
  echo "the simulation's results changed (expected.txt above, this build below)" >&2
  exit 1
fi
echo "simulation results: $(wc -l <"$got") lines unchanged"
