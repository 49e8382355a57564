// A world with one object carrying a foundation component (a trail of recent positions) and a
// kit component (the idle spin-and-bob), stepped for half a second: the object rises and the
// trail records its path. Prints what it saw; fails when either component did nothing.
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "foundation/base/camera/follow.h"
#include "foundation/foundation.h"
#include "kit/helpers/interactable_tweener.h"
#include "kit/kit.h"

int main() {
  Kavel::RegisterFoundationTypes();
  Stackyard::RegisterKitTypes();
  engine::World world;
  engine::SceneObject* item = engine::SceneObject::Create("Item");
  item->AddComponent<Stackyard::Helpers::InteractableTweener>();
  auto* trail = item->AddComponent<Kavel::Base::Follow>();
  for (int frame = 0; frame < 30; ++frame) {
    world.Step();
    trail->AddPosition(item->transform().position());
  }
  const float height = item->transform().position().y;
  const float length = trail->GetLength();
  std::printf("consumer: after 30 frames the item is %.2f up and its trail %.2f long\n", height,
              length);
  return height > 0.3f && length > 0.3f ? 0 : 1;
}
