#pragma once
// A countable item of the kit (a raw item, a product, …): an object with a Pickable component,
// made by a PickablePoolerSO, which is also its type everywhere (inventories, rulesets, tables).

#include "engine/core/scene_object.h"
#include "engine/math/vector3.h"
#include "kit/pickables/pickable_data.h"

namespace Stackyard::Pickables {

class PickablePoolerSO;

class Pickable : public engine::Component {
  ENGINE_TYPE_NAMED(Pickable, "Stackyard.Pickables.Pickable", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<Pickable>& t) {
    t.Field("_pickableData", &Pickable::_pickableData);
  }

  PickableData* GetPickableData() const { return _pickableData.Get(); }
  void SetPickableData(PickableData* data) { _pickableData = data; }  // for templates built in code
  engine::Vector3 DefaultScale() const { return _defaultLocalScale; }
  // The pool that made this object (its type); none for a pickable placed in a scene by hand.
  PickablePoolerSO* Pool() const;
  void SetPool(PickablePoolerSO* pool);

  int GetSellValue() const;  // 0 without data
  // Back to its creation scale, tweens stopped without completing, then returned to its pool;
  // parent and position stay as they were. Without a pool this is an error line and nothing
  // else.
  void ReleasePool();

 protected:
  void OnCreate() override { _defaultLocalScale = transform().localScale(); }

 private:
  engine::Ref<PickableData> _pickableData;
  engine::Vector3 _defaultLocalScale{1, 1, 1};
  engine::Ref<PickablePoolerSO> pool_;
};

// Marks the template of a resource token, the small object that flies when a resource is spent.
class PickableResource : public engine::Component {
  ENGINE_TYPE_NAMED(PickableResource, "Stackyard.Pickables.PickableResource", engine::Component)
};

}  // namespace Stackyard::Pickables
