#!/usr/bin/env bash
# Replays a golden run of tests/fixtures/replays/ headless and holds it to the hash pinned in
# golden.txt. It was recorded by another commit: --replay-any-commit plays it while the shipped
# data it pinned (settings, levels) is the same here.
#   golden_replays.sh KEELHART NAME [FLAG...]   (e.g. --size 1080x1920: replayed on another screen)
set -uo pipefail
game=$1
name=$2
shift 2
dir=$(cd "$(dirname "$0")/../fixtures/replays" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$game" ] || { echo "no game at $game"; exit 1; }
pinned=$(awk -v n="$name" '$1 == n { print $2 }' "$dir/golden.txt")
[ -n "$pinned" ] || { echo "no pinned hash for $name in $dir/golden.txt"; exit 1; }
out=$(timeout 300 "$game" --headless --replay "$dir/$name" --replay-any-commit "$@" --report "$work/r.json" 2>&1)
status=$?
replayed=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["stateHash"])' "$work/r.json" 2>/dev/null)
if [ $status -ne 0 ] || [ "$replayed" != "$pinned" ]; then
  echo "$out" | tail -15
  echo
  echo "The golden run $name no longer replays to its pinned hash $pinned (exit $status, replayed ${replayed:-none})."
  echo "A change altered gameplay (or the shipped data the run pinned). If that is what the change means"
  echo "to do, run scripts/rerecord.sh and say in the commit why the golden runs moved."
  exit 1
fi
echo "$name $* replays to its pinned hash $pinned"
