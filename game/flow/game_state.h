#pragma once
// The game's states and the shared value that can hold one. Nothing in the game's code reads or
// writes a game-state value; scenes may.

#include <cstdint>

#include "engine/core/asset.h"
#include "foundation/base/values/base_value.h"

enum class GameState : int32_t { Start = 0, Ingame = 1, GameDone = 10, GameOver = 20 };

template <>
struct engine::EnumNames<GameState> {
  static constexpr std::pair<const char*, GameState> entries[] = {
      {"Start", GameState::Start},
      {"Ingame", GameState::Ingame},
      {"GameDone", GameState::GameDone},
      {"GameOver", GameState::GameOver}};
};

class GameStateValue : public Kavel::Base::BaseValue<GameState> {
  ENGINE_TYPE(GameStateValue, Kavel::Base::BaseValue<GameState>)
};

// A tuning asset without fields, kept for authoring-time overrides.
class TestVariables : public engine::Asset {
  ENGINE_TYPE(TestVariables, engine::Asset)
};
