#!/usr/bin/env bash
# Frame budgets, run by scripts/budgets.sh as `bash bench/scene/budget.sh BUILD_DIR`:
# instructions inside RenderFrame for hall 0 (small table) and hall 3 (large
# table) in the fixed play view with racked balls and the room, as
# `scene_workloads --hall N --stick --moving 8` draws them: the opening full
# frame (with the overlay), and the mean of eight incremental frames with
# every ball rolling and the cue stick shown.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
source scripts/callgrind.sh

cmake --build "$build" --target scene_workloads >/dev/null

# Targets: 1.5 M a full frame and 0.35 M an incremental one; until a figure
# reaches its target, its budget is the best figure reached plus 2 %
# (reached: 1,635,809 and 520,487 for hall 0; 1,581,629 and 510,374 for hall 3).
frames() { # hall full-budget incremental-budget
  cg_calls 'RenderFrame()' -- "$build/bench/scene/scene_workloads" --hall "$1" --stick --moving 8 >"$cg_work/frames"
  local full incremental
  read -r full incremental < <(awk '
    { ++n; if (n == 1) full = $2; if (n >= 3) { sum += $2; ++moving } }
    END { printf "%d %.0f\n", full, sum / moving }' "$cg_work/frames")
  budget_line "scene.hall$1.full_frame" "$full" "$2"
  budget_line "scene.hall$1.incremental_frame" "$incremental" "$3"
}
frames 0 1668525 530897
frames 3 1613262 520581

exit $((budget_over > 0))
