# The one configuration of the Release tree build/ (g++), shared by play.sh and
# test.sh so that running one after the other rebuilds nothing. Source it, then
# call configure_release.
configure_release() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
    >/dev/null
}
