#!/usr/bin/env bash
# Instructions per frame of the graphics test scene, and per vertex of the
# vertex transform, counted by callgrind on the Release build in build/.
#   bench/graphics/callgrind_frame.sh [build-dir]
set -euo pipefail
build=${1:-build}
demo=$build/tools/render_demo/render_demo
bench=$build/bench/graphics/graphics_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'; }
export FELTMOOR_BACKEND=headless
valgrind --tool=callgrind --callgrind-out-file="$tmp/one" "$demo" --out "$tmp/a.png" --frames 1 >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file="$tmp/many" "$demo" --out "$tmp/b.png" --frames 21 >/dev/null 2>&1
one=$(total "$tmp/one")
many=$(total "$tmp/many")
echo "instructions per frame of the test scene: $(( (many - one) / 20 ))"
valgrind --tool=callgrind --callgrind-out-file="$tmp/tv" "$bench" --benchmark_filter='BM_TransformVertices' \
  --benchmark_min_time=0.05 >/dev/null 2>&1
line=$(callgrind_annotate --inclusive=yes --tree=caller "$tmp/tv" 2>/dev/null | grep -E '< .*BM_TransformVertices.*\([0-9]+x\)' | head -1)
ir=$(echo "$line" | awk '{gsub(",", "", $1); print $1}')
calls=$(echo "$line" | sed -E 's/.*\(([0-9]+)x\).*/\1/')
echo "instructions per transformed vertex: $(( ir / (calls * 8192) ))"
