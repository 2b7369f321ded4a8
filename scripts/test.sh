#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh            GCC release build, warnings as errors
#   scripts/test.sh --clang    Clang 14 build of the same suite, with the fuzz targets replaying
#                              their corpora, warnings as errors
#   scripts/test.sh --asan     address, undefined-behaviour and leak sanitizers
#   scripts/test.sh --shuffle  every test binary of the release build run whole, in shuffled
#                              order, with three seeds (after a release build)
#   scripts/test.sh --web      the browser build and its tests in headless Chromium (scripts/web.sh)
#   scripts/test.sh --ci       release, shuffle, the browser tests and clang in turn (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

mode=${1:-release}
mode=${mode#--}
jobs=$(nproc)

# Rendering tests draw offscreen; no display is needed.
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
# Compiled objects are kept outside the clone, so a later build (and a later CI run on a fresh
# clone) only compiles what changed. File names are relative to the source tree.
if command -v ccache > /dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
fi

build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" > /dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

suite() {
  build "$1" -DKEELHART_WERROR=ON
  ctest --preset "$1" -j "$jobs"
}

shuffle() {
  local failed=0
  for bin in build/release/tests/test_*; do
    [ -x "$bin" ] && [ -f "$bin" ] || continue
    for seed in 1 2 3; do
      if ! "$bin" --gtest_shuffle --gtest_random_seed=$seed > "build/release/shuffle-$(basename "$bin")-$seed.log" 2>&1; then
        echo "FAILED: $bin --gtest_shuffle --gtest_random_seed=$seed (log: build/release/shuffle-$(basename "$bin")-$seed.log)"
        failed=1
      fi
    done
  done
  [ $failed -eq 0 ] && echo "Every test binary passed whole in shuffled order with seeds 1, 2 and 3"
  return $failed
}

case "$mode" in
  release | clang) suite "$mode" ;;
  asan)
    build asan
    ctest --preset asan -j "$jobs"
    ;;
  shuffle) build release -DKEELHART_WERROR=ON && shuffle ;;
  web) bash scripts/web.sh --test ;;
  ci)
    suite release
    shuffle
    # The browser tests replay the release build's recordings; the web libraries are built once
    # into a cache outside the clone (scripts/web.sh).
    bash scripts/web.sh --test
    suite clang
    ;;
  *)
    echo "unknown option: $1 (see the top of $0)" >&2
    exit 2
    ;;
esac
