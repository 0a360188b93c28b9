#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and starts the most complete
# program there is. Until the game exists that is the table scene in the window
# (scene_demo: a hall's room, table, racked balls and overlay from the generated
# content), or the simulation hash check where there is no display. The graphics
# test scene is still there: build/tools/render_demo/render_demo --window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/game/feltmoor ]; then
  exec build/game/feltmoor "$@"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ -x build/tools/scene_demo/scene_demo ]; then
    echo "The game does not run yet; showing the table scene (close the window or press Escape to end)."
    exec build/tools/scene_demo/scene_demo --window "$@"
  fi
  if [ -x build/tools/render_demo/render_demo ]; then
    echo "The game does not run yet; showing the graphics test scene (close the window or press Escape to end)."
    exec build/tools/render_demo/render_demo --window "$@"
  fi
fi
echo "The game does not run yet; the simulation hash of this build:"
exec build/tools/simhash/simhash
