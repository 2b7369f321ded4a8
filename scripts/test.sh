#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh          release build (what CI runs)
#   scripts/test.sh --asan   address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

preset=release
[ "${1:-}" = "--asan" ] && preset=asan
jobs=$(nproc)

# Rendering tests draw offscreen; no display is needed.
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen

cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
