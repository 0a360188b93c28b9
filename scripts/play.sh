#!/usr/bin/env bash
# Installs what is missing, builds the default content and the game in build/
# (Release, the same configuration scripts/test.sh uses) and starts the game in
# its window, passing on the arguments (see build/game/feltmoor --help).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/release_tree.sh
build_release_game "$root"
exec build/game/feltmoor "$@"
