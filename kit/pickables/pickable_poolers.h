#pragma once
// The kit's pool assets. A PickablePoolerSO is a pickable's type; a PickableResourcePoolerSO
// names a spendable resource by the pool of its tokens; a TextPoolerSO reuses floating numbers.
//   {"asset": "Stackyard.Pickables.PickablePoolerSO", "_maxSize": 50,
//    "_behaviour": "templates/kit/ore.template.json"}

#include "engine/render/text_renderer.h"
#include "kit/pickables/object_pooler_so.h"
#include "kit/pickables/pickable.h"

namespace Stackyard::Pickables {

class PickablePoolerSO : public ObjectPoolerSO<Pickable> {
  ENGINE_TYPE_NAMED(PickablePoolerSO, "Stackyard.Pickables.PickablePoolerSO",
                    ObjectPoolerSO<Pickable>)
 public:
  // The data of the template, to learn a type's visibility before any pickable of it exists.
  PickableData* PeekData() const {
    Pickable* t = Template();
    return t ? t->GetPickableData() : nullptr;
  }

 protected:
  void OnMade(Pickable& made) override { made.SetPool(this); }
};

class PickableResourcePoolerSO : public ObjectPoolerSO<PickableResource> {
  ENGINE_TYPE_NAMED(PickableResourcePoolerSO, "Stackyard.Pickables.PickableResourcePoolerSO",
                    ObjectPoolerSO<PickableResource>)
};

// World-space text objects (floating numbers); the template carries a TextRenderer.
class TextPoolerSO : public ObjectPoolerSO<engine::TextRenderer> {
  ENGINE_TYPE_NAMED(TextPoolerSO, "Stackyard.Pickables.TextPoolerSO",
                    ObjectPoolerSO<engine::TextRenderer>)
};

void RegisterPickableTypes();

}  // namespace Stackyard::Pickables
