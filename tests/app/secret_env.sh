#!/usr/bin/env bash
# The SMTP app password and the ClickHouse password given in the environment are gone from the
# running game's environment (what any program it starts would inherit) and from its start-up block in /proc.
set -u
game="$1"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
secret="zyxwvutsrqponmlk"
secret2="kqzjhw-clickhouse-775"
KEELHART_SMTP_PASSWORD="$secret" KEELHART_CLICKHOUSE_PASSWORD="$secret2" SDL_VIDEODRIVER=offscreen "$game" --headless --data-dir "$work/data" >"$work/game.log" 2>&1 &
pid=$!
# Running once the game has opened its settings store.
for _ in $(seq 200); do [ -e "$work/data/prefs.sqlite" ] && break; sleep 0.05; done
[ -e "$work/data/prefs.sqlite" ] || { echo "the game did not start"; cat "$work/game.log"; exit 1; }
status=0
if tr '\0' '\n' <"/proc/$pid/environ" | grep -q -e "$secret" -e "$secret2" -e '^KEELHART_SMTP_PASSWORD=.' -e '^KEELHART_CLICKHOUSE_PASSWORD=.'; then
  echo "a password is still in the game's environment"
  status=1
fi
kill -TERM "$pid"
wait "$pid" || { echo "the game exited with $?"; cat "$work/game.log"; exit 1; }
exit $status
