#!/usr/bin/env bash
# Two records of the simulation's results (tests/simulation/results/expected.txt
# form) that may differ only in the computer's poll counts: every line the
# same once its "polls" fields are blanked, in the same order.
# Usage: scripts/results_polls_only.sh OLD NEW   (exit 1 and the lines when not)
set -euo pipefail
blank() { sed -E 's/"polls":[0-9]+/"polls":_/g' "$1"; }
if ! diff -u <(blank "$1") <(blank "$2"); then
  echo "the results differ in more than their poll counts" >&2
  exit 1
fi
echo "results: the same but for $(diff <(cat "$1") <(cat "$2") | grep -c '^>' || true) lines of poll counts"
