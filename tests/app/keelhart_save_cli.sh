#!/usr/bin/env bash
# keelhart-save on paths the game can meet: each case must end with exit 1 and say why, never
# abort or hang; a save the game kept aside still explains why it failed.
#   keelhart_save_cli.sh KEELHART_SAVE KEELHART
set -uo pipefail
tool=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE TEXT -- command...: the command's exit code and a text its output contains.
expect() {
  local code=$1 text=$2
  shift 3
  local out status
  out=$(timeout 20 "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED: $* -> exit $status (wanted $code with '$text'):"
    echo "$out" | head -20
    failures=$((failures + 1))
  fi
}

ln -s "$work/loop" "$work/loop"
for verb in check dump; do
  expect 1 "cannot be looked up" -- "$tool" "$verb" "$work/loop"
done
mkfifo "$work/fifo"
expect 1 "not a regular file" -- "$tool" check "$work/fifo"

# A valid save of a world without entities: the game's controllers lack their singletons.
printf '\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$work/empty.dat"
expect 1 "no entity with CorvaneTools.ECSGame.GameTimeData, which GameTimeController needs" -- "$tool" check "$work/empty.dat"

# The game keeps a broken save aside and writes a fresh one; the kept file still says why.
mkdir "$work/data"
printf '\x01\x00\x00\x00\x01\x00\x00\x00\x09' >"$work/data/SaveWorld.dat"
SDL_VIDEODRIVER=offscreen timeout 60 "$game" --headless --frames 2 --data-dir "$work/data" >/dev/null 2>&1
kept=$(ls "$work/data"/SaveWorld.dat.broken-* 2>/dev/null | head -1)
if [ -z "$kept" ]; then
  echo "FAILED: the game kept no broken save"
  failures=$((failures + 1))
else
  expect 1 "Unable to read beyond the end of the stream" -- "$tool" check "$kept"
fi
expect 0 "entities" -- "$tool" check "$work/data/SaveWorld.dat"

exit $((failures > 0))
