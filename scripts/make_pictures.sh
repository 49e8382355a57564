#!/usr/bin/env bash
# Draws the pictures in docs/ with the game itself, headless: every shipped level as it starts and
# as the autoplay bot finishes it (the finished building flashing its outline), in landscape and
# on an upright phone; the game-over and done cards; the joystick held at full deflection; and a
# price tag while coins fly into it.
# Usage: scripts/make_pictures.sh [path/to/bricktown]   (default build/apps/bricktown/bricktown)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/apps/bricktown/bricktown}
out=docs/levels
landscape=640x360
portrait=360x780
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {  # fresh <level>: an empty data folder whose save game starts at that level
  rm -rf "$work/data"
  mkdir -p "$work/data"
  printf '{"SaveData100": {"level": %d, "coins": 0}}\n' "$1" > "$work/data/savegame.json"
}

# goals <level> <size>: the bot's goals with the frame each began, one "frame goal" a line. The
# bot's finger depends on the screen's size, so each size has its own timeline.
goals() {
  fresh "$1"
  "$game" --headless --bot --seed 1 --until-level $(($1 + 1)) --data-dir "$work/data" --size "$2" 2>&1 |
    sed -n 's/^bot: "\([^"]*\)" from frame \([0-9]*\)$/\2 \1/p'
}

# shot <level> <frames> <file> <size> [bot]: the frame after that many frames, with or without the bot
shot() {
  fresh "$1"
  local who=(--scene Main)
  [ "${5:-}" = bot ] && who=(--bot --seed 1)
  "$game" --headless "${who[@]}" --data-dir "$work/data" --frames "$2" --screenshot "$3" --size "$4" > /dev/null 2>&1 ||
    [ $? -eq 3 ]
}

for n in 1 2 3 4 5; do
  for orientation in landscape portrait; do
    size=${!orientation}
    suffix=$([ "$orientation" = portrait ] && echo "-portrait" || true)
    shot "$n" 30 "$out/level$n$suffix.png" "$size"
    # The bot taps next as soon as the done card shows (a second after the last building is
    # finished); 66 frames before "next" that building flashes its outline.
    timeline=$(goals "$n" "$size")
    next=$(echo "$timeline" | awk '$2 == "next" { print $1; exit }')
    shot "$n" $((next - 66)) "$out/level$n-done$suffix.png" "$size" bot
    echo "level $n ($orientation): finished by frame $next"
    if [ "$n" = 1 ] && [ "$orientation" = landscape ]; then
      shot 1 "$next" docs/level-done.png "$size" bot   # the done card, the frame before the tap
      # The bot turns to its next goal with the last coin paid; a coin goes every physics step.
      paid=$(echo "$timeline" | awk '$2 == "pay" { pay = 1; next } pay { print $1; exit }')
      shot 1 $((paid - 6)) docs/price-tag-paying.png "$size" bot
      # On its way from the chest to the price tag the stick is held over at full deflection.
      walk=$(echo "$timeline" | awk '$2 == "pay" { print $1; exit }')
      shot 1 $((walk + 8)) docs/joystick.png "$size" bot
    fi
  done
done
cp "$out/level1-portrait.png" docs/main-portrait.png
# Stopped while the game-over card shows, before the retry: the bot's goal is not met, so the
# run ends with status 3 (and says so); the picture is written all the same.
fresh 1
status=0
"$game" --headless --bot=fall --seed 1 --data-dir "$work/data" --frames 150 \
  --screenshot docs/game-over.png --size "$landscape" > /dev/null 2>&1 || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 3 ]
