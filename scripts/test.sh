#!/usr/bin/env bash
# Builds both trees (Release with g++, Debug with clang under ASan+UBSan) and runs
# every test in both; then checks that both trees compute the same simulation hash
# and that every instruction budget holds (scripts/budgets.sh).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export FELTMOOR_BACKEND=headless

configure() { # dir, extra args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

. scripts/release_tree.sh
configure_release "$root"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DFELTMOOR_SANITIZE=ON -DFELTMOOR_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang

echo "== build: Release (g++)"
cmake --build build -j "$jobs"
echo "== build: Debug + sanitizers (clang)"
cmake --build build-asan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "== test: Release (g++)"
ctest --test-dir build -j "$jobs" --timeout 600 | tee "$logs/release.log"
echo "== test: Debug + sanitizers (clang)"
ctest --test-dir build-asan -j "$jobs" --timeout 1200 | tee "$logs/asan.log"

echo "== determinism: simulation hash across both trees"
a=$(build/tools/simhash/simhash)
b=$(build-asan/tools/simhash/simhash)
echo "release/g++: $a"
echo "debug-asan/clang: $b"
if [ "$a" != "$b" ]; then
  echo "determinism check failed: the two trees computed different results" >&2
  exit 1
fi
echo "determinism: ok"

echo "== instruction budgets (callgrind, Release)"
bash scripts/budgets.sh build

# One closing line over both trees.
cat "$logs"/*.log | awk '/tests passed, [0-9]+ tests failed out of/ {
  for (i = 1; i <= NF; i++) { if ($i == "failed") f += $(i - 1); if ($i == "of") t += $(i + 1) }
} END { printf "%d passed, %d failed\n", t - f, f }'
