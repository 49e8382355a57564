#!/usr/bin/env bash
# Draws the kit showcase's pictures in docs/kit/ with the game itself, headless: KitDemo as it
# starts, in the middle of the chain (piles grown, the carrier loaded), while the bot pays the
# first unlocker (coins jumping into it, its bar filling), the two hired workers at work (one
# loading at a mine, one unloading at the smelter) and the bot on an excursion level.
# Usage: scripts/make_kit_pictures.sh [path/to/bricktown]   (default build/apps/bricktown/bricktown)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/apps/bricktown/bricktown}
out=docs/kit
size=960x540
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() { rm -rf "$work/data"; mkdir -p "$work/data"; }
# The bots log what they go for on stderr; the pictures need only the frame numbers.
exec 2> >(grep -v -e '^\[info\] kit bot: ' -e '^kit bot: ' >&2)

fresh
"$game" --headless --scene KitDemo --frames 240 --data-dir "$work/data" \
  --screenshot "$out/kitdemo-start.png" --size "$size" > /dev/null
# The bot's finger depends on the screen's size, so every bot run has the pictures' size.
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames "${CHAIN_FRAME:-1100}" --data-dir "$work/data" \
  --screenshot "$out/kitdemo-chain.png" --size "$size" > /dev/null
fresh
frames=$("$game" --headless --scene KitDemo --bot --seed 1 --until-unlocks 1 --data-dir "$work/data" --size "$size" |
  sed -n 's/.* frames=\([0-9]*\) .*/\1/p')
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames $((frames - ${UNLOCK_LEAD:-25})) --data-dir "$work/data" \
  --screenshot "$out/kitdemo-unlock.png" --size "$size" > /dev/null
echo "first unlock at frame $frames"
# The workers: both hired once the second unlock is paid; a while later the bot is at the second
# mine, where the camera sees both workers' stops.
fresh
second=$("$game" --headless --scene KitDemo --bot --seed 1 --until-unlocks 2 --data-dir "$work/data" --size "$size" |
  sed -n 's/.* frames=\([0-9]*\) .*/\1/p')
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames $((second + ${WORKERS_LAG:-440})) --data-dir "$work/data" \
  --screenshot "$out/kitdemo-workers.png" --size "$size" > /dev/null
echo "second unlock at frame $second"
# The excursion: a while after the bot stepped onto the level's first tile (the bot logs its goals).
fresh
along=$("$game" --headless --scene KitDemo --bot --seed 1 --until-excursions 1 --data-dir "$work/data" --size "$size" 2>&1 |
  sed -n 's/^.*kit bot: "excursion: tiles" from frame \([0-9]*\).*$/\1/p' | head -n 1)
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames $((along + ${EXCURSION_LAG:-350})) --data-dir "$work/data" \
  --screenshot "$out/kitdemo-excursion.png" --size "$size" > /dev/null
echo "excursion level entered at frame $along"
