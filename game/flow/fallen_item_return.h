#pragma once
// Brings back loose bricks and coins that fall off the level. The level's prices are met with the
// coins its chests hold and its buildings with the bricks its piles hold, so anything lost over
// the rim could leave a level that can never be finished. Every frame each loose brick or coin
// directly under the level root that has dropped below RETURN_HEIGHT is put back on solid ground:
// the nearest spot with ground under it, MARGIN further in, on the line from where it fell to the
// player (the level's origin when there is no player), dropped from DROP_HEIGHT above the ground
// with its motion stopped and a short pop of its scale.
//
// The level mode puts one on every level it builds. Cost: one box query per frame below
// RETURN_HEIGHT (LOOK_REACH around the level's origin, LOOK_DEPTH deep), which finds only what is
// down there; the ray casts run only for items that did fall.

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

class FallenItemReturn : public engine::Behaviour {
  ENGINE_TYPE(FallenItemReturn, engine::Behaviour)
 public:
  static constexpr float RETURN_HEIGHT = -1.5f;  // world height below which an item is lost
  static constexpr float MARGIN = 1.5f;          // units in from the rim where it comes back
  static constexpr float DROP_HEIGHT = 0.8f;     // above the ground it lands on
  static constexpr float SEARCH_STEP = 0.5f;     // units between the spots tried towards the player
  static constexpr float MAX_SEARCH = 200;       // units looked along that line at most
  static constexpr float LOOK_REACH = 10000;     // units around the level's origin looked in
  static constexpr float LOOK_DEPTH = 10000;     // units below RETURN_HEIGHT looked in

  int returnedCount() const { return returned_; }  // items brought back since creation

  // Where an item that fell at `lost` comes back, looking along the way to `home`; false when
  // there is no ground anywhere on that line.
  static bool SafeSpot(engine::Vector3 lost, engine::Vector3 home, engine::Vector3& spot);

 protected:
  void Update() override;

 private:
  void Return(engine::SceneObject& item);
  int returned_ = 0;
};
