#!/usr/bin/env bash
# Draws the kit showcase's pictures in docs/kit/ with the game itself, headless: KitDemo as it
# starts, in the middle of the chain (piles grown, the carrier loaded) and while the bot pays the
# first unlocker (coins jumping into it, its bar filling).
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

fresh
"$game" --headless --scene KitDemo --frames 240 --data-dir "$work/data" \
  --screenshot "$out/kitdemo-start.png" --size "$size" > /dev/null
# The bot's finger depends on the screen's size, so every bot run has the pictures' size.
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames "${CHAIN_FRAME:-2800}" --data-dir "$work/data" \
  --screenshot "$out/kitdemo-chain.png" --size "$size" > /dev/null
fresh
frames=$("$game" --headless --scene KitDemo --bot --seed 1 --until-unlocks 1 --data-dir "$work/data" --size "$size" |
  sed -n 's/.* frames=\([0-9]*\) .*/\1/p')
fresh
"$game" --headless --scene KitDemo --bot --seed 1 --frames $((frames - ${UNLOCK_LEAD:-25})) --data-dir "$work/data" \
  --screenshot "$out/kitdemo-unlock.png" --size "$size" > /dev/null
echo "first unlock at frame $frames"
