#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: a fuzzing campaign over every libFuzzer target of
# tests/fuzz, SECONDS each (default 600).
#
# Builds the targets with clang, ASan and UBSan in build-fuzz/, then runs them
# side by side (FUZZ_PARALLEL at once, default 8; the rest wait their turn),
# each from its seeds in tests/fuzz/corpus/<name>. What libFuzzer finds goes to
# a scratch corpus, build-fuzz/scratch/<name>, never into the repository. Only
# entries that reach code the seeds do not reach are kept: the scratch corpus
# is merged against the seeds (-merge=1) and at most FUZZ_KEEP (default 3)
# entries are copied to tests/fuzz/corpus/<name> for review and commit: each
# time the one adding the most coverage edges the seeds and the entries kept
# before it do not reach, if that is FUZZ_KEEP_MIN_EDGES (4) or more
# (FUZZ_KEEP=0 keeps none).
#
# Crashes, leaks, timeouts and out-of-memory inputs go to
# build-fuzz/findings/<name>/; replay one with
#   build-fuzz/tests/fuzz/<name>_fuzz FILE
# Prints a table per target: executions, coverage (cov and ft of libFuzzer's
# last status line), corpus entries kept, findings (crashes, sanitizer reports,
# leaks, timeouts, out-of-memory) and slow inputs (libFuzzer's slow-unit files,
# 10 s or more: kept for a look, not failures). Exits 1 if anything was found.
# SECONDS 0 runs nothing: the table and the kept entries of the last campaign.
#
#   FUZZ_TARGETS="mp3 avi"   only these targets
#   FUZZ_PARALLEL=4          targets run at once
#   FUZZ_JOBS=6              build jobs
#   FUZZ_NICE=19             run at this nice level (default 0)
#   FUZZ_BUILD_DIR=DIR       build and work there instead of build-fuzz/
set -euo pipefail

# All in one function, read whole before it runs: the file may change under a
# long campaign.
main() {
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
parallel=${FUZZ_PARALLEL:-8}
keep=${FUZZ_KEEP:-3}
keep_min_edges=${FUZZ_KEEP_MIN_EDGES:-4}
jobs=${FUZZ_JOBS:-6}
niceness=${FUZZ_NICE:-0}
build=$(realpath -m "${FUZZ_BUILD_DIR:-$root/build-fuzz}")
# Entries larger than this stay out of the repository: the smoke test replays
# every seed thousands of times.
keep_max_bytes=16384

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFELTMOOR_FUZZ=ON -DFELTMOOR_SANITIZE=ON -DFELTMOOR_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null

all=$(cd tests/fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|_fuzz\.cpp$||')
targets=${FUZZ_TARGETS:-$all}
build_targets=()
for t in $targets; do
  [ -f "tests/fuzz/${t}_fuzz.cpp" ] || { echo "no fuzz target: $t" >&2; exit 2; }
  build_targets+=("${t}_fuzz")
done
echo "== build: ${#build_targets[@]} targets in $build/"
nice -n "$niceness" cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

export FELTMOOR_BACKEND=headless
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() { # name
  local t=$1
  local exe=$build/tests/fuzz/${t}_fuzz
  local seeds=$root/tests/fuzz/corpus/$t
  local scratch=$build/scratch/$t
  local findings=$build/findings/$t
  mkdir -p "$scratch" "$findings" "$seeds"
  # New entries go to the first folder given: the scratch one.
  nice -n "$niceness" "$exe" "$scratch" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$build/logs/$t.log" 2>&1 || true
}

keep_new_entries() { # name: copies the few scratch entries that reach the most new code
  local t=$1
  local exe=$build/tests/fuzz/${t}_fuzz
  local seeds=$root/tests/fuzz/corpus/$t
  local stage=$build/stage/$t
  local control=$build/stage/$t.control
  rm -rf "$stage" "$control"
  mkdir -p "$stage"
  cp -p "$seeds"/. "$stage"/ -r 2>/dev/null || true
  # One merge pass records every entry's coverage edges in the control file:
  # the seeds come first, then the scratch entries.
  "$exe" -merge=1 -merge_control_file="$control" "$stage" "$build/scratch/$t" >/dev/null 2>&1 || true
  local picked=()
  if [ "$keep" -gt 0 ] && [ -f "$control" ]; then
    # Greedily: the entry adding the most edges the seeds and the entries kept
    # so far do not reach (the smaller of equals), while it adds enough.
    mapfile -t picked < <(awk -v keep="$keep" -v maxBytes="$keep_max_bytes" -v minGain="$keep_min_edges" '
      NR == 1 { files = $1; next }
      NR == 2 { seedCount = $1; next }
      NR <= files + 2 { path[NR - 3] = $0; next }
      $1 == "STARTED" { size[$2] = $3; next }
      $1 == "COV" {
        if ($2 < seedCount) { for (i = 3; i <= NF; ++i) covered[$i] = 1 }
        else if (size[$2] <= maxBytes) { edges[$2] = ""; for (i = 3; i <= NF; ++i) edges[$2] = edges[$2] " " $i }
      }
      END {
        for (round = 0; round < keep; ++round) {
          best = -1; bestGain = 0
          for (c in edges) {
            n = split(edges[c], e, " "); gain = 0
            for (i = 1; i <= n; ++i) if (!(e[i] in covered)) ++gain
            if (gain > bestGain || (gain == bestGain && gain > 0 && size[c] < size[best])) { best = c; bestGain = gain }
          }
          if (best < 0 || bestGain < minGain) break
          n = split(edges[best], e, " ")
          for (i = 1; i <= n; ++i) covered[e[i]] = 1
          delete edges[best]
          print bestGain " " path[best]
        }
      }' "$control")
  fi
  local line
  for line in "${picked[@]}"; do
    cp "${line#* }" "$seeds/$(basename "${line#* }")"
  done
  echo "${#picked[@]}" >"$build/logs/$t.kept"
  for line in "${picked[@]}"; do echo "$t: kept $(basename "${line#* }") (${line%% *} new edges)"; done >"$build/logs/$t.kept-list"
}

mkdir -p "$build/logs"
if [ "$seconds" -gt 0 ]; then
  echo "== fuzz: $seconds s per target, $parallel at once"
  running=0
  for t in $targets; do
    rm -f "$build/logs/$t.log" "$build/logs/$t.kept" "$build/logs/$t.kept-list"
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
fi

found=0
printf '%-11s %12s %7s %8s %5s %9s %5s\n' target executions cov ft kept findings slow
for t in $targets; do
  log=$build/logs/$t.log
  keep_new_entries "$t"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  status=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  n=$(find "$build/findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$build/findings/$t" -type f -name 'slow-unit-*' | wc -l)
  found=$((found + n))
  printf '%-11s %12s %7s %8s %5s %9s %5s\n' "$t" "${execs:--}" "${cov:--}" "${ft:--}" \
    "$(cat "$build/logs/$t.kept")" "$n" "$slow"
done
cat "$build"/logs/*.kept-list 2>/dev/null || true
if [ "$found" -gt 0 ]; then
  echo "findings in $build/findings/; logs in $build/logs/" >&2
  exit 1
fi
}

main "$@"
