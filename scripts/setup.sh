#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent and non-interactive: packages already present are not touched,
# and the package index is refreshed at most once per call.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  zlib1g-dev libdeflate-dev libpng-dev libgif-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev libpugixml-dev
  qt6-base-dev libx11-dev libxcb1-dev libxext-dev libxtst-dev
  libsdl2-dev libsndfile1-dev libmpg123-dev libopenmpt-dev libfluidsynth-dev
  timgm6mb-soundfont lame
  libcurl4-openssl-dev nlohmann-json3-dev
  xvfb xauth openbox icewm i3-wm marco metacity mate-settings-daemon-common
  xfwm4 xfce4-panel xfconf dbus-daemon dbus-bin xdotool xterm x11-utils imagemagick tinyproxy openssl xscreensaver
  lintian xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
