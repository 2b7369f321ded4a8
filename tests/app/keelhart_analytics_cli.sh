#!/usr/bin/env bash
# keelhart-analytics on the queue a headless game left, and on folders without a usable queue.
#   keelhart_analytics_cli.sh KEELHART_ANALYTICS KEELHART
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

mkdir "$work/empty" "$work/junk" "$work/fifo" "$work/data"
expect 1 "no analytics queue there" -- "$tool" --data-dir "$work/empty"
head -c 4096 /dev/urandom >"$work/junk/analytics.sqlite"
expect 1 "$work/junk/analytics.sqlite" -- "$tool" --data-dir "$work/junk"
mkfifo "$work/fifo/analytics.sqlite"
expect 1 "not a regular file" -- "$tool" --data-dir "$work/fifo"

# No collector is configured in the shipped settings: a played level's events wait in the queue.
SDL_VIDEODRIVER=offscreen timeout 60 "$game" --headless --autoplay --levels 1 --dt 0.02 --data-dir "$work/data" \
  --report "$work/report.json" >/dev/null 2>&1
# The report shows the same queue and every composed event, the level channel's ones too.
expect 0 "report ok" -- python3 -c '
import json, sys
a = json.load(open(sys.argv[1]))["analytics"]
names = [(e["channel"], e["name"]) for e in a["events"]]
assert a["queued"] == 4 and a["sent"] == 0, a
assert names[:6] == [("FB", "Level started"), ("AM", "level_start"), ("GA", "progression"),
                     ("FB", "Level finished"), ("AM", "level_finish"), ("GA", "progression")], names
ids = [e["id"] for e in a["events"]]
assert all(ids) and len(set(ids)) == len(ids), ids
assert [p["name"] for p in a["events"][4]["parameters"]] == [
    "time", "result", "level_count", "continue", "level_name", "level_random", "progress"]
print("report ok")' "$work/report.json"
expect 0 '4 queued, 0 dropped' -- "$tool" --data-dir "$work/data"
expect 0 'FB "Level started" "level number"="0"' -- "$tool" --data-dir "$work/data"
expect 0 'GA "progression" "status"="Complete" "progression"="0"' -- "$tool" --data-dir "$work/data"
expect 0 '"name": "Level finished"' -- "$tool" --data-dir "$work/data" --json
# The queued events carry the ids the report showed for them.
"$tool" --data-dir "$work/data" --json >"$work/queue.json" 2>&1
expect 0 "ids ok" -- python3 -c '
import json, sys
report = {e["id"]: e["name"] for e in json.load(open(sys.argv[1]))["analytics"]["events"]}
queued = [(e["id"], e["name"]) for e in json.load(open(sys.argv[2]))["events"]]
assert len(queued) == 4 and all(report.get(i) == n for i, n in queued), (queued, report)
print("ids ok")' "$work/report.json" "$work/queue.json"

# The ClickHouse schema, and names that could change what the SQL does.
expect 0 "ENGINE = ReplacingMergeTree()" -- "$tool" clickhouse-schema
expect 0 "CREATE TABLE IF NOT EXISTS stats.events" -- "$tool" clickhouse-schema --table stats.events
expect 0 "ENGINE = Distributed(main, default, keelhart_events_local, cityHash64(id))" -- "$tool" clickhouse-schema --cluster main
expect 0 "ReplicatedReplacingMergeTree('/clickhouse/tables/{shard}/default.keelhart_events', '{replica}')" -- "$tool" clickhouse-schema --cluster main
expect 2 "Not a table name" -- "$tool" clickhouse-schema --table "t; DROP TABLE x"
expect 2 "Not a cluster name" -- "$tool" clickhouse-schema --cluster "a') --"
expect 2 "Not a table name" -- "$tool" funnel --clickhouse http://127.0.0.1:9/ --table "t FORMAT CSV"
expect 1 "Cannot read the events from ClickHouse" -- "$tool" funnel --clickhouse "http://127.0.0.1:9/"
expect 106 "--clickhouse is required" -- "$tool" funnel

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
