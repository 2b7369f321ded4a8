#!/usr/bin/env bash
# Recordings from the command line: a run killed mid-recording replays up to where it stopped,
# keelhart-replay info reads it, and damaged files end with exit 2 and the fault, never a crash
# or a hang.
#   keelhart_replay_cli.sh KEELHART KEELHART_REPLAY
set -uo pipefail
game=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE TEXT -- command...: the command's exit code and a text its output contains.
expect() {
  local code=$1 text=$2
  shift 3
  local out status
  out=$(timeout 60 "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED: $* -> exit $status (wanted $code with '$text'):"
    echo "$out" | head -20
    failures=$((failures + 1))
  fi
}

# A bot run through every level, killed once it has recorded a few seconds.
"$game" --headless --autoplay --dt 0.02 --seed 5 --data-dir "$work/data" --record "$work/killed.khr" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ "$(stat -c %s "$work/killed.khr" 2>/dev/null || echo 0)" -gt 12000 ] && break
  sleep 0.05
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null
expect 0 "the run was cut off" -- "$game" --headless --replay "$work/killed.khr"
expect 0 "The replay reproduces the recording up to where it stops" -- "$game" --headless --replay "$work/killed.khr"
expect 0 "end: none (no end record after frame" -- "$tool" info "$work/killed.khr"
expect 0 "seed: 5" -- "$tool" info "$work/killed.khr"
# Cut off mid-record, too.
size=$(stat -c %s "$work/killed.khr")
head -c $((size - 3)) "$work/killed.khr" >"$work/cut.khr"
expect 0 "bytes of an unfinished record" -- "$game" --headless --replay "$work/cut.khr"

"$game" --headless --autoplay --levels 1 --frames 200 --dt 0.02 --seed 5 --data-dir "$work/data2" \
  --record "$work/whole.khr" >/dev/null 2>&1
expect 0 "checkpoints: 4" -- "$tool" info "$work/whole.khr"
expect 0 "length: 200 frames, 4.000 s (fixed delta 0.02 s)" -- "$tool" info "$work/whole.khr"
expect 0 "end: frame 200, stateHash " -- "$tool" info "$work/whole.khr"

# Damaged and foreign files.
echo "not a replay" >"$work/text.khr"
head -c 40 "$work/whole.khr" >"$work/head.khr"
cp "$work/whole.khr" "$work/flipped.khr"
# One digit of the seed changed: still a well-formed header, but not the one written.
at=$(grep -abo '"seed":5' "$work/whole.khr" | head -1 | cut -d: -f1)
printf '6' | dd of="$work/flipped.khr" bs=1 seek=$((at + 7)) conv=notrunc 2>/dev/null
mkdir "$work/folder.khr"
mkfifo "$work/fifo.khr"
for f in text head flipped folder fifo missing; do
  expect 2 "Cannot replay $work/$f.khr: " -- "$game" --headless --replay "$work/$f.khr"
  expect 2 "Cannot read $work/$f.khr: " -- "$tool" info "$work/$f.khr"
done
expect 2 "byte 0: not a recording" -- "$tool" info "$work/text.khr"
expect 2 "truncated in its start" -- "$tool" info "$work/head.khr"
expect 2 "checksum mismatch" -- "$tool" info "$work/flipped.khr"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
