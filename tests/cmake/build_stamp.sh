#!/usr/bin/env bash
# The configure-time build stamp: what it says in a git checkout (clean, changed) and without git,
# that an unchanged stamp leaves its file alone, and that a source tree without .git (a tarball)
# configures.
#   build_stamp.sh SOURCE_DIR
set -uo pipefail
src=$1
script="$src/cmake/BuildStamp.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# stamp DIR [-DNAME=VALUE...]: writes $work/stamp.cpp for the tree DIR.
stamp() {
  local dir=$1
  shift
  cmake -DSOURCE_DIR="$dir" -DOUT="$work/stamp.cpp" -DVERSION=1.2.3 "$@" -P "$script" || fail "the script failed for $dir"
}
# field NAME: the stamped value of BuildStamp::NAME.
field() { sed -n "s/^const char\* const BuildStamp::$1 = \"\(.*\)\";$/\1/p" "$work/stamp.cpp"; }

# Without git: no commit and no number, but the version and the day.
mkdir "$work/plain"
stamp "$work/plain"
[ "$(field version)" = 1.2.3 ] || fail "version: '$(field version)'"
[ -z "$(field commit)" ] || fail "a tree without .git has no commit, got '$(field commit)'"
[ -z "$(field buildNumber)" ] || fail "a tree without .git has no number, got '$(field buildNumber)'"
[[ "$(field date)" =~ ^[0-9]{2}\.[0-9]{2}\.[0-9]{2}$ ]] || fail "date: '$(field date)'"
# A packager names the commit where git cannot.
stamp "$work/plain" -DCOMMIT=abc123 -DNUMBER=7
[ "$(field commit)" = abc123 ] && [ "$(field buildNumber)" = 7 ] || fail "overrides: '$(field commit)' '$(field buildNumber)'"

if command -v git >/dev/null; then
  repo="$work/repo"
  git init -q "$repo"
  git -C "$repo" -c user.name=t -c user.email=t@t commit -q --allow-empty -m one
  echo a >"$repo/file"
  git -C "$repo" add file
  git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m two
  head=$(git -C "$repo" rev-parse HEAD)
  stamp "$repo"
  [ "$(field commit)" = "$head" ] || fail "clean checkout: '$(field commit)', wanted $head"
  [ "$(field buildNumber)" = 2 ] || fail "number: '$(field buildNumber)'"
  # Stamped again unchanged: the file (and what it compiles to) is left alone.
  touch -d '2000-01-01' "$work/stamp.cpp"
  stamp "$repo"
  [ "$(stat -c %Y "$work/stamp.cpp")" = "$(date -d '2000-01-01' +%s)" ] || fail "an unchanged stamp rewrote its file"
  echo b >"$repo/file"
  stamp "$repo"
  [ "$(field commit)" = "$head+dirty" ] || fail "changed file: '$(field commit)'"
  git -C "$repo" checkout -q file
  echo new >"$repo/untracked"
  stamp "$repo"
  [ "$(field commit)" = "$head+dirty" ] || fail "untracked file: '$(field commit)'"
else
  echo "git is not installed: the checkout cases are skipped"
fi

# The project itself from a copy without .git, as a source tarball unpacks.
mkdir "$work/tarball"
tar -C "$src" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$work/tarball" -xf -
if cmake -S "$work/tarball" -B "$work/tarball-build" -DKEELHART_TESTS=OFF -DKEELHART_BENCH=OFF >"$work/configure.log" 2>&1; then
  grep -q 'BuildStamp::commit = "";' "$work/tarball-build/generated/BuildStamp.cpp" || fail "the tarball's stamp names a commit"
else
  tail -20 "$work/configure.log"
  fail "a tree without .git does not configure"
fi

[ "$failures" -eq 0 ] && echo "build stamp: all cases pass"
exit $((failures > 0))
