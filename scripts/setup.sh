#!/usr/bin/env bash
# setup.sh [xvfb]: installs every Debian package the project needs (with "xvfb", also the
# virtual X display CI runs the window tests under, and openbox and icewm, window managers the
# launcher's tests start on displays of their own). Idempotent: quiet when nothing is missing,
# runs apt-get update only when something must be installed.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libenet-dev libopus-dev libsodium-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libjpeg-dev libpng-dev zlib1g-dev
  libx11-dev
  xdg-utils  # xdg-open, with which the launcher opens the read-me
)
if [ "${1:-}" = xvfb ]; then PACKAGES+=(xvfb xauth openbox icewm); fi

# One query for all of them: each dpkg-query reads the whole package database.
installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)$'\n'
missing=()
for p in "${PACKAGES[@]}"; do
  if [[ $installed != *$'\n'"$p install ok installed"$'\n'* ]]; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
