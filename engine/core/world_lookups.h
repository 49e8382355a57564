#pragma once
// The world's lists of components by type, which FindAll / FindFirst read instead of walking
// every object: a look-up costs about what it returns, however large the world is.
//
// A component is listed while its object is active in the hierarchy of a live scene and neither
// it nor its object is being torn down: from the moment it is added to such an object, or its
// object becomes active, until the object becomes inactive, moves out of the live scenes, or the
// teardown of it (Destroy at the frame's end, a scene unload) begins. A disabled behaviour stays
// listed; that is the caller's to check (IsLive). Each list holds the components of one described
// type (its most derived description, see reflection.h); a look-up for T reads the lists of every
// type that derives from T.
//
// Order: a look-up returns hierarchy order (the loaded scenes in load order, then the kept scene;
// depth first, parent before children, siblings in order; on one object, the order added). The
// lists keep it lazily: what joined or moved since the last look-up is sorted in then, in
// O(n + k log k) for k newcomers.
//
// Internal to the world; game code uses World::FindAll / FindFirst.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class SceneObject;

namespace detail {
struct LookupList {
  const TypeInfo* type = nullptr;
  // [0, sorted) is in hierarchy order; what comes after joined since. A removed component
  // leaves a nullptr until the next look-up (or until holes are half the list) compacts it.
  std::vector<Component*> items;
  size_t sorted = 0;
  size_t holes = 0;
};
}  // namespace detail

class ComponentLookups {
 public:
  ComponentLookups() = default;
  ~ComponentLookups();  // whatever is still listed forgets its list
  ComponentLookups(const ComponentLookups&) = delete;
  ComponentLookups& operator=(const ComponentLookups&) = delete;

  void Add(Component& c);
  static void Remove(Component& c);  // nothing when it is not listed
  static bool IsListed(const Component& c) { return c.lookupList_ != nullptr; }

  // The components of an object that is active (and not closing) join the lists; those of one
  // that is not leave them. For one object, not its children.
  static void SyncObject(SceneObject& o);
  // Every listed component of the active part of the subtree leaves the lists (before the
  // subtree moves: it joins again, at its new place, with SyncSubtree once it has moved).
  static void RemoveSubtree(SceneObject& root);
  static void SyncSubtree(SceneObject& root);

  // Every listed component whose type derives from `type`, in hierarchy order (appended to out).
  void Find(const TypeInfo& type, std::vector<Component*>& out);
  // The first of them in hierarchy order, or nullptr.
  Component* FindFirst(const TypeInfo& type);

  // Hierarchy order of two components of the live scenes (strict: false for the same one).
  static bool InHierarchyOrder(const Component* a, const Component* b);

 private:
  detail::LookupList& ListFor(const TypeInfo& type);
  const std::vector<detail::LookupList*>& ListsDerivingFrom(const TypeInfo& type);
  static void Prepare(detail::LookupList& list);  // no holes, all of it in hierarchy order
  static void Compact(detail::LookupList& list);

  std::vector<std::unique_ptr<detail::LookupList>> byTypeId_;  // by TypeInfo::id(); null: none yet
  std::vector<detail::LookupList*> lists_;                     // in the order they were made
  struct Query {
    size_t seen = 0;  // how many of lists_ were looked at
    std::vector<detail::LookupList*> lists;
  };
  std::vector<Query> queries_;  // by the asked type's id
  std::vector<size_t> bounds_;  // working list of Find's merge
};

}  // namespace engine
