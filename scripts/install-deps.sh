#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  lua5.4 luajit
  # platform
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libgif-dev libjpeg-dev
  libsndfile1-dev libmpg123-dev libsamplerate0-dev
  libfluidsynth-dev fluid-soundfont-gm
  libasound2-dev libcdio-dev libx11-dev
  libfontconfig-dev fontconfig libfreetype-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  # the file-open dialog when a game has no start script
  zenity
  # end-to-end tests in a real X server
  xvfb xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
