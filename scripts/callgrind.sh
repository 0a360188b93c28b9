# Shared helpers for instruction budgets, sourced by scripts/budgets.sh and by
# every bench/*/budget.sh:
#   cg_count ENTRY CMD...    instructions counted by callgrind inside ENTRY (a
#                            callgrind function pattern, e.g. 'SimulateToRest(*')
#                            while CMD runs; CMD's stdout goes to $cg_stdout
#   cg_calls ENTRY... -- CMD...
#                            one line per call of any ENTRY, in call order:
#                            "<entry> <instructions inside that call>"
#   budget_line NAME INSTRUCTIONS BUDGET
#                            prints {"workload","instructions","budget"} and
#                            counts the figures over their budget in $budget_over
# Needs valgrind. Figures are instruction counts, the same on every run.

cg_work=$(mktemp -d)
trap 'rm -rf "$cg_work"' EXIT
cg_stdout=$cg_work/stdout
budget_over=0

cg_count() { # entry cmd...
  local entry=$1; shift
  rm -f "$cg_work"/cg.out*
  valgrind --tool=callgrind --callgrind-out-file="$cg_work/cg.out" --collect-atstart=no \
    --toggle-collect="$entry" "$@" >"$cg_stdout" 2>"$cg_work/log" || {
    echo "callgrind: '$*' failed" >&2; cat "$cg_work/log" >&2; return 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$cg_work/cg.out"
}

cg_calls() { # entry... -- cmd...
  local args=()
  while [ "$1" != "--" ]; do
    args+=(--toggle-collect="$1" --dump-after="$1")
    shift
  done
  shift
  rm -f "$cg_work"/cg.out*
  valgrind --tool=callgrind --callgrind-out-file="$cg_work/cg.out" --collect-atstart=no \
    "${args[@]}" "$@" >"$cg_stdout" 2>"$cg_work/log" || {
    echo "callgrind: '$*' failed" >&2; cat "$cg_work/log" >&2; return 1; }
  # One file per dump, numbered in call order; the last is the program's end.
  local n
  n=$(find "$cg_work" -name 'cg.out.*' | wc -l)
  local k
  for ((k = 1; k <= n; k++)); do
    awk '/^desc: Trigger: --dump-after=/ { sub(/^desc: Trigger: --dump-after=/, ""); entry = $0 }
         /^summary:/ { if (entry != "") print entry, $2; exit }' "$cg_work/cg.out.$k"
    rm -f "$cg_work/cg.out.$k"
  done
}

budget_line() { # name instructions budget
  printf '{"workload": "%s", "instructions": %s, "budget": %s}\n' "$1" "$2" "$3"
  if [ "$2" -gt "$3" ]; then
    budget_over=$((budget_over + 1))
  fi
}
