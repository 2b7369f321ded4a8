#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the game need; only the missing
# ones, and silently when everything is present. With --fuzz also clang for the fuzz targets.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  libbullet-dev libboost1.81-dev libboost-stacktrace1.81-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libfreetype-dev libstb-dev libglm-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libnotify-dev fonts-dejavu-core python3-aiosmtpd openssl xvfb xdotool xauth
  dunst dbus-daemon dbus-bin
  clickhouse-server clickhouse-client chromium
)
[ "${1:-}" = "--fuzz" ] && packages+=(clang-14 libclang-rt-14-dev)

# puppeteer-core for the funnel page's browser test, pinned by its lock file.
funnel_page="$(dirname "$0")/../tests/app/funnel_page"
install_funnel_page() {
  [ -d "$funnel_page/node_modules/puppeteer-core" ] || ! command -v npm >/dev/null ||
    npm ci --prefix "$funnel_page" --no-audit --no-fund --silent || echo "npm ci in $funnel_page failed; the funnel page test will skip"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { install_funnel_page; exit 0; }

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_funnel_page
