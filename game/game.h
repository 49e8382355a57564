#pragma once
// The game's one start-up call: makes every reflected type of the game, and of the engine and
// foundation libraries it stands on, known by name, so content files can place them.

void RegisterGameTypes();
