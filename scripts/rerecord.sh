#!/usr/bin/env bash
# Records the golden runs of tests/fixtures/replays/ again and pins their new hashes in
# golden.txt. Run it when a change alters gameplay on purpose, and say in the commit why the
# hashes moved. The bot's run is recorded headless; the person-like one in a real X window under
# Xvfb, its mouse moved by xdotool along the same scripted path, on the measured (jittered) clock.
#   scripts/rerecord.sh [KEELHART]     (default: build/release/app/keelhart)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/app/keelhart}
out=$root/tests/fixtures/replays
[ -x "$game" ] || { echo "no game at $game: build it first (cmake --build --preset release)"; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

hash_of() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["stateHash"])' "$1"; }

# The bot plays levels 1 to 3 from a first start.
"$game" --headless --autoplay --levels 3 --dt 0.02 --seed 7 --data-dir "$scratch/bot" \
  --record "$out/bot-levels-1-3.khr" --report "$scratch/bot.json" >/dev/null 2>&1
bot_hash=$(hash_of "$scratch/bot.json")

# A person: a click on the menu, then drags held and let go, on the window's own clock.
"$root/scripts/record_person_drags.sh" "$game" "$out/person-drags.khr" "$scratch/person.json"
person_hash=$(hash_of "$scratch/person.json")

cat >"$out/golden.txt" <<TXT
# file hash what it is (written by scripts/rerecord.sh)
bot-levels-1-3.khr $bot_hash the bot plays levels 1-3 headless, --dt 0.02 --seed 7, from a first start
person-drags.khr $person_hash a click and mouse drags by xdotool in a 540x960 X window, measured frame times
TXT
for f in bot-levels-1-3.khr person-drags.khr; do
  "$game" --headless --replay "$out/$f" >/dev/null || { echo "the new $f does not replay to its own hash"; exit 1; }
done
ls -l "$out"
cat "$out/golden.txt"
