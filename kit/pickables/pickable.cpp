/*
 * Ties a pickable to the pool that made it, which sets itself through SetPool on each new copy,
 * and hands the object back there on ReleasePool.
 */
#include "kit/pickables/pickable.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Pickables {

PickablePoolerSO* Pickable::Pool() const {
  return pool_.Get();
}
void Pickable::SetPool(PickablePoolerSO* pool) {
  pool_ = pool;
}

int Pickable::GetSellValue() const {
  return _pickableData ? _pickableData->SellValue : 0;
}

void Pickable::ReleasePool() {
  PickablePoolerSO* pool = pool_.Get();
  if (!pool) {
    engine::Log::Error("Pickable " + sceneObject().name() +
                       " has no pool to return to (it was not made by a PickablePoolerSO)");
    return;
  }
  // The pool neither resets the scale on return nor restores it on take, so an item shrunk by a
  // tween would come out small the next time.
  transform().SetLocalScale(_defaultLocalScale);
  engine::tween::KillAllOf(&transform());
  pool->PutBackToPool(this);
}

void RegisterPickableTypes() {
  PickableData::StaticType();
  Pickable::StaticType();
  PickableResource::StaticType();
  PickablePoolerSO::StaticType();
  PickableResourcePoolerSO::StaticType();
  TextPoolerSO::StaticType();
}

}  // namespace Stackyard::Pickables
