#pragma once
// A development aid: key A fills the player's stack with copies of a structure's bricks, so
// building can be tried without mining first. The copies are made under this object, in the
// structure's brick order, and handed to the first active Player on or below this object.

#include "engine/core/behaviour.h"

class Structure;

class BrickProvider : public engine::Behaviour {
  ENGINE_TYPE(BrickProvider, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<BrickProvider>& t);

  engine::Ref<Structure> structure;  // authored: whose bricks are copied

 protected:
  void Update() override;
};
