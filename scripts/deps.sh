#!/usr/bin/env bash
# The one list of system packages the project builds, tests and generates content with.
# Installs only what is missing; quiet when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core
  libtheora-dev libogg-dev libmp3lame-dev lame
  imagemagick libjpeg-turbo-progs mpg123 ffmpeg sox
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 xvfb xauth file
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
