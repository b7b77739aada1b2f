#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12, and the packages named as
# arguments (other scripts' extras). Safe to run again.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libsqlite3-dev sqlite3 libvterm-dev libregina3-dev regina-rexx
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcrypto++-dev
  postgresql libpq-dev           # team play: libpq, and the server the tests start themselves
  xvfb xauth fonts-dejavu-core
  x11-apps xdotool imagemagick   # screenshots of the windows on the virtual display
)
pkgs+=("$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
