#pragma once
// The game's physics layers. Each value is the layer number itself, not a bit mask:
// LayerMaskExtensions::Mask turns it into the bit.

namespace Kavel::Base {

struct Layers {
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int Ignore_Raycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int Player = 6;
  static constexpr int Chopable = 9;
  static constexpr int Brick = 10;
  static constexpr int Structure = 11;
  static constexpr int Coin = 12;
  static constexpr int PriceTrigger = 13;
  static constexpr int UiCoinCounter = 30;
};

}  // namespace Kavel::Base
