#!/usr/bin/env bash
# Builds the game and its content (Release, in build/), runs
# docs/screens/screens.script headless in a throwaway personal folder, and
# writes its frames (220 x 176 PNG, as the player sees the screen) into
# docs/screens/. The README shows them under "Screens".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/release_tree.sh
build_release_game "$root"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
FELTMOOR_BACKEND=headless FELTMOOR_DATA="$root/build/content" FELTMOOR_HOME="$home" \
  build/game/feltmoor --script docs/screens/screens.script --frames docs/screens --log "$home/run.jsonl"
echo "screenshots: $(ls docs/screens/*.png | wc -l) frames in docs/screens/"
