#!/usr/bin/env bash
# Writes cmake/keelhart-code-order.txt: the functions of the game's binary that a player's run
# executes (start-up, a level played, the win window over it, drawn in a window and headless), which
# the release link (lld) lays out side by side. Run it on a release build linked with lld after
# larger changes; a stale order only costs resident pages, never correctness. Needs valgrind.
#   scripts/code-order.sh [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/app/keelhart}
out=cmake/keelhart-code-order.txt
command -v valgrind >/dev/null || { echo "code-order.sh: valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

profile() {  # name, then the game's arguments
  local name=$1; shift
  mkdir -p "$work/$name"
  SDL_VIDEODRIVER=offscreen valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name.out" \
    "$bin" --scene window-over-level --dt 0.0166667 --data-dir "$work/$name" "$@" >/dev/null 2>&1
}
profile window --frames 30 --size 540x960
profile headless --frames 300 --headless

# Every function of the binary that ran at all, by its symbol name ("'2" marks a recursion cycle).
for f in "$work"/window.out "$work"/headless.out; do
  callgrind_annotate --threshold=100 "$f"
done | grep -F "[$(realpath "$bin")]" \
  | sed -E 's/^ *[0-9,]+ \([ 0-9.]+%\) +[^:]*://; s/ \[[^]]*\]$//; s/'"'"'[0-9]+$//' \
  | grep -v -E '^(0x|\(below main\))' | LC_ALL=C sort -u > "$out"
echo "$out: $(wc -l < "$out") functions"
