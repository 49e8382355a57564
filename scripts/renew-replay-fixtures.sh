#!/usr/bin/env bash
# Records the kept replays of tests/replays again and writes the states they end in to
# tests/replays/expected.txt. Run it when a change to play (content, physics, the game's rules)
# is intended: the suite's ReplayFixtureTest then expects the new end states.
#   scripts/renew-replay-fixtures.sh [BUILD_DIR]      (default build/; builds bricktown first)
# The runs: the bot's level-1 playthrough, the fall-and-retry scenario and a kit chain of the
# KitDemo scene up to its first unlock, each with a fixed seed in a fresh data folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/native-build.sh" "$build" bricktown
game="$build/apps/bricktown/bricktown"
out="$root/tests/replays"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() {  # record NAME ARGS...: one kept run
  local name=$1
  shift
  "$game" --headless "$@" --data-dir "$work/$name" --record "$out/$name.recording" --digest > "$work/$name.out"
  local state
  state=$(grep '^state=' "$work/$name.out")
  # The kept state is what a replay of the file ends in: checked here once.
  if ! "$game" --replay "$out/$name.recording" | grep -qx "$state"; then
    echo "renew-replay-fixtures: $name does not replay to its own state ($state); play is not deterministic" >&2
    exit 1
  fi
  echo "$name.recording $state" >> "$work/expected.txt"
  echo "renew-replay-fixtures: $name.recording $state ($(stat -c %s "$out/$name.recording") bytes)"
}

: > "$work/expected.txt"
record level-1 --bot --until-level 2 --seed 1
record fall-and-retry --bot=fall --seed 1
record kit-chain --scene KitDemo --bot --until-unlocks 1 --seed 1
mv "$work/expected.txt" "$out/expected.txt"
