# The one configuration of the Release tree build/ (g++), shared by play.sh and
# test.sh so that running one after the other rebuilds nothing. Source it, then
# call configure_release.
configure_release() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
    >/dev/null
}

# Installs what is missing, configures build/ and builds the default content
# and the game (what play.sh and screenshots.sh run).
build_release_game() {
  bash "$1/scripts/deps.sh"
  configure_release "$1"
  cmake --build "$1/build" -j "$(nproc)" --target default_content feltmoor
}
