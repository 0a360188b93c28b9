#!/usr/bin/env bash
# Instruction budgets: every fixed workload run under callgrind from the Release
# tree, one JSON line each {"workload", "instructions", "budget"}; exits non-zero
# when any figure is over its budget. CI runs it after the tests.
# Usage: scripts/budgets.sh [BUILD_DIR]   (default build; needs valgrind)
#
# Convention: this script counts the simulation's and the computer opponent's
# workloads itself, then runs every bench/*/budget.sh in name order as
#   bash bench/NAME/budget.sh BUILD_DIR
# Each such script prints one line per workload in the same JSON form and
# exits non-zero when a figure is over its budget; it may source
# scripts/callgrind.sh for cg_count (instructions inside one entry), cg_calls
# (per call of the entries) and budget_line (the line, counting figures over
# budget in $budget_over; end with `exit $((budget_over > 0))`). A workload is a fixed input list run a fixed
# number of times, never an iteration count a timer chooses; the figure is the
# instructions inside the named entry function divided by the count the line's
# name gives (per shot, per turn, per frame, per second of audio).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source scripts/callgrind.sh

cmake --build "$build" --target sim_workloads simcli >/dev/null

# Physics, per shot, inside SimulateToRest: 15-ball triangle breaks (small
# table, 640 radii/s, seeds 0-31), 8-Ball racks broken as
# `simcli break --game eight --table small --seed 0..31`, and the first 200
# shots of the physics benchmark's random corpus (1-16 balls), and 200 of its
# 16-ball layouts.
physics() { # workload shots budget
  local n
  n=$(cg_count 'SimulateToRest(*' "$build/bench/physics/sim_workloads" "$1")
  budget_line "physics.$1" $(((n + $2 / 2) / $2)) "$3"
}
# Budgets: the targets are 1.3 M a break, 1.6 M an 8-Ball break and 0.2 M a
# random shot; until a figure reaches its target its budget is the best figure
# reached plus 2 %, so that it cannot slip back.
physics break15 32 2035000
physics break8 32 2287000
physics random 200 200000
physics random16 200 326000

# The computer opponent at level 12 over whole games:
# `simcli aivsai --game G --games 2 --level 12 --seed 1`, a turn being
# StartComputerTurn and every PollComputerTurn until the shot is chosen.
# Figures: the mean turn, the largest turn and the longest single poll.
# Targets: a mean turn of at most 10 M and no poll over 1 M (a quarter of one
# 21 ms tick of the handset); budgets as for the physics (the largest turn, which
# has no target, at its best figure plus 2 %).
turns() { # game mean-budget largest-budget poll-budget
  cg_calls 'StartComputerTurn()' 'PollComputerTurn()' -- \
    "$build/tools/simcli/simcli" aivsai --game "$1" --games 2 --level 12 --seed 1 >"$cg_work/calls"
  local mean largest poll
  read -r mean largest poll < <(awk '
    $1 == "StartComputerTurn()" { ++turns }
    { turn[turns] += $2 }
    $1 == "PollComputerTurn()" && $2 > poll { poll = $2 }
    END {
      for (t = 1; t <= turns; ++t) { sum += turn[t]; if (turn[t] > largest) largest = turn[t] }
      printf "%.0f %d %d\n", sum / turns, largest, poll
    }' "$cg_work/calls")
  budget_line "ai.$1.mean_turn" "$mean" "$2"
  budget_line "ai.$1.largest_turn" "$largest" "$3"
  budget_line "ai.$1.longest_poll" "$poll" "$4"
}
turns straight 10788000 25991000 1000000
turns eight 10000000 21012000 1000000

status=0
[ "$budget_over" -gt 0 ] && status=1
for helper in bench/*/budget.sh; do
  [ -e "$helper" ] || continue
  bash "$helper" "$build" || status=1
done
exit $status
