#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the game need; only the missing
# ones, and silently when everything is present. Clang builds the suite a second time and the fuzz
# targets; ccache keeps compiled objects between builds (and CI runs) outside the source tree.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ccache clang-14 libclang-rt-14-dev
  libsdl2-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  libbullet-dev libboost1.81-dev libboost-stacktrace1.81-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libfreetype-dev libstb-dev libglm-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libnotify-dev fonts-dejavu-core python3-aiosmtpd openssl xvfb xdotool xauth
  dunst dbus-daemon dbus-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
