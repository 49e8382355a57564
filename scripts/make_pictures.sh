#!/usr/bin/env bash
# Draws the pictures in docs/levels/ with the game itself, headless: every shipped level as it
# starts and as the autoplay bot finishes it (the finished building flashing its outline), and the
# game-over and done cards, and the first level on an upright phone screen.
# Usage: scripts/make_pictures.sh [path/to/bricktown]   (default build/apps/bricktown/bricktown)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/apps/bricktown/bricktown}
out=docs/levels
size=480x270
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {  # fresh <level>: an empty data folder whose save game starts at that level
  rm -rf "$work/data"
  mkdir -p "$work/data"
  printf '{"SaveData100": {"level": %d, "coins": 0}}\n' "$1" > "$work/data/savegame.json"
}

for n in 1 2 3 4 5; do
  fresh "$n"
  "$game" --headless --data-dir "$work/data" --scene Main --frames 30 \
    --screenshot "$out/level$n.png" --size "$size" > /dev/null
  # The frame at which the next level stands tells when this one was finished: the bot taps
  # next as soon as the done card shows, a second after the last building is finished; 66
  # frames before the next level stands that building flashes its outline. The screen's size
  # changes where the bot's finger goes, so that run has the pictures' size too.
  fresh "$n"
  frames=$("$game" --headless --bot --seed 1 --until-level $((n + 1)) --data-dir "$work/data" --size "$size" |
    sed -n 's/.* frames=\([0-9]*\) .*/\1/p')
  fresh "$n"
  "$game" --headless --bot --seed 1 --data-dir "$work/data" --frames $((frames - 66)) \
    --screenshot "$out/level$n-done.png" --size "$size" > /dev/null
  echo "level $n: finished by frame $frames"
  if [ "$n" = 1 ]; then
    fresh 1
    "$game" --headless --bot --seed 1 --data-dir "$work/data" --frames $((frames - 11)) \
      --screenshot docs/level-done.png --size "$size" > /dev/null
  fi
done
# A phone held upright.
fresh 1
"$game" --headless --data-dir "$work/data" --scene Main --frames 30 \
  --screenshot docs/main-portrait.png --size 270x585 > /dev/null
# Stopped while the game-over card shows, before the retry: the bot's goal is not met, so the
# run ends with status 3 (and says so); the picture is written all the same.
fresh 1
status=0
"$game" --headless --bot=fall --seed 1 --data-dir "$work/data" --frames 150 \
  --screenshot docs/game-over.png --size "$size" > /dev/null 2>&1 || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 3 ]
