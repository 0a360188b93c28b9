#!/usr/bin/env bash
# Installs what is missing, builds Release in build/ and starts the most complete
# program there is. Until the game exists that is the simulation hash check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/game/feltmoor ]; then
  exec build/game/feltmoor "$@"
fi
echo "The game does not run yet; the simulation hash of this build:"
exec build/tools/simhash/simhash
