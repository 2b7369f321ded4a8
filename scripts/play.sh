#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it. Flags go to the game:
#   scripts/play.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release > /dev/null
cmake --build --preset release --target keelhart -j "$(nproc)"
exec ./build/release/app/keelhart "$@"
