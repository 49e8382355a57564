/*
 * Registers a saveable's guid and Loaded event for reflection, and stops a load with a
 * ContentError when an asset that has a path carries no guid or shares one with another saveable
 * in the current world's content.
 */
#include "kit/save/saveable_so.h"

#include "engine/core/world.h"

namespace Stackyard::Save {

void SaveableSO::Describe(engine::TypeBuilder<SaveableSO>& t) {
  t.Field("_guid", &SaveableSO::_guid)
      .Field("Loaded", &SaveableSO::Loaded)
      .Action("OnLoaded", &SaveableSO::OnLoaded);
}

void SaveableSO::OnEnable() {
  // Assets made at run time (tests, tools) get their guid after creation; the save manager
  // checks those when it uses them.
  if (path().empty()) return;
  const std::string& file = path();
  if (_guid.empty())
    throw engine::ContentError(
        file +
        ": _guid: a saveable needs an identifier, the key its value is saved under "
        "(any text not used by another saveable, e.g. a random hex string)");
  engine::World* world = engine::World::Current();
  // With no current world there is no content to compare against, so only the missing-guid check
  // applies.
  if (!world) return;
  for (SaveableSO* other : world->content().FindAssets<SaveableSO>()) {
    // Two empty guids never match here, as an empty one has already thrown above.
    if (other == this || other->_guid != _guid) continue;
    const std::string& otherFile = other->path().empty() ? other->name() : other->path();
    throw engine::ContentError(
        file + ": _guid: \"" + _guid + "\" is already the identifier of " + otherFile +
        "; two saveables with one identifier would overwrite each other's saved value, "
        "give one of them a new _guid");
  }
}

}  // namespace Stackyard::Save
