/*
 * Keeps one list of components per type, so that a look-up by type reads lists instead of walking
 * the hierarchy. SyncObject decides from the flags of object and component whether Add or Remove
 * applies, and both keep the component's place in the component itself. They may leave a list
 * unsorted or with holes, which Find and FindFirst put right through Prepare before reading. The
 * sorted part has to stay true meanwhile, so a subtree leaves the lists before it moves.
 */
#include "engine/core/world_lookups.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace engine {

Component::~Component() {
  ComponentLookups::Remove(*this);
}

ComponentLookups::~ComponentLookups() {
  // Components may outlive the lists, and their destructor calls Remove, which would otherwise
  // follow lookupList_ into a freed list.
  for (auto* list : lists_)
    for (Component* c : list->items)
      if (c) c->lookupList_ = nullptr;
}

detail::LookupList& ComponentLookups::ListFor(const TypeInfo& type) {
  if (type.id() >= byTypeId_.size()) byTypeId_.resize(type.id() + 1);
  auto& slot = byTypeId_[type.id()];
  if (!slot) {
    slot = std::make_unique<detail::LookupList>();
    slot->type = &type;
    // New lists go at the end, which ListsDerivingFrom relies on to resume where it stopped. The
    // unique_ptr keeps this pointer good when byTypeId_ is resized.
    lists_.push_back(slot.get());
  }
  return *slot;
}

void ComponentLookups::Add(Component& c) {
  // A second entry would overwrite lookupSlot_, and Remove could then clear only the newer one.
  if (c.lookupList_) return;
  detail::LookupList& list = ListFor(c.Type());
  c.lookupList_ = &list;
  c.lookupSlot_ = static_cast<uint32_t>(list.items.size());
  list.items.push_back(&c);
}

void ComponentLookups::Remove(Component& c) {
  detail::LookupList* list = c.lookupList_;
  if (!list) return;
  // Erasing would shift the later components and make their lookupSlot_ wrong; a hole leaves them
  // valid.
  list->items[c.lookupSlot_] = nullptr;
  ++list->holes;
  c.lookupList_ = nullptr;
  // Holes are cleared by the next look-up; a list nobody looks at is compacted once they are
  // half of it, so it never grows beyond twice what it holds.
  if (list->holes > 32 && list->holes * 2 > list->items.size()) Compact(*list);
}

void ComponentLookups::SyncObject(SceneObject& o) {
  ComponentLookups* lookups = o.scene_ ? o.scene_->lookups_ : nullptr;
  const bool listed = lookups && o.activeInHierarchy_ && !o.closing_;
  const bool sceneClosing = o.scene_ && o.scene_->closing_;
  for (auto& c : o.components_) {
    // Held back (never created in a closing scene): see Lifecycle::HeldBack.
    if (listed && !c->closing_ && (c->created_ || !sceneClosing))
      lookups->Add(*c);
    else
      Remove(*c);
  }
}

void ComponentLookups::RemoveSubtree(SceneObject& root) {
  // Only active objects have listed components, and an inactive object's children are inactive.
  root.ForEachInHierarchy(
      [](SceneObject& o) {
        for (auto& c : o.components_) Remove(*c);
      },
      false);
}

void ComponentLookups::SyncSubtree(SceneObject& root) {
  root.ForEachInHierarchy([](SceneObject& o) { SyncObject(o); }, false);
}

void ComponentLookups::Compact(detail::LookupList& list) {
  size_t kept = 0, keptSorted = 0;
  for (size_t i = 0; i < list.items.size(); ++i) {
    Component* c = list.items[i];
    if (!c) continue;
    // The sorted part shrinks by its own holes only: A, null, B, C with sorted 3 becomes A, B, C
    // with sorted 2.
    if (i < list.sorted) ++keptSorted;
    c->lookupSlot_ = static_cast<uint32_t>(kept);
    list.items[kept++] = c;
  }
  list.items.resize(kept);
  list.sorted = keptSorted;
  list.holes = 0;
}

void ComponentLookups::Prepare(detail::LookupList& list) {
  // Holes go first, since InHierarchyOrder dereferences its arguments.
  if (list.holes) Compact(list);
  if (list.sorted == list.items.size()) return;
  auto mid = list.items.begin() + static_cast<std::ptrdiff_t>(list.sorted);
  std::sort(mid, list.items.end(), InHierarchyOrder);
  std::inplace_merge(list.items.begin(), mid, list.items.end(), InHierarchyOrder);
  for (size_t i = 0; i < list.items.size(); ++i)
    list.items[i]->lookupSlot_ = static_cast<uint32_t>(i);
  list.sorted = list.items.size();
}

const std::vector<detail::LookupList*>& ComponentLookups::ListsDerivingFrom(const TypeInfo& type) {
  if (type.id() >= queries_.size()) queries_.resize(type.id() + 1);
  Query& q = queries_[type.id()];
  // Each list is tested once per asked type: with seen at 5 and 7 lists, only the last two are
  // checked.
  for (; q.seen < lists_.size(); ++q.seen)
    if (lists_[q.seen]->type->DerivesFrom(type)) q.lists.push_back(lists_[q.seen]);
  return q.lists;
}

void ComponentLookups::Find(const TypeInfo& type, std::vector<Component*>& out) {
  const size_t start = out.size();
  bounds_.clear();
  bounds_.push_back(start);
  for (detail::LookupList* list : ListsDerivingFrom(type)) {
    if (list->items.size() == list->holes) continue;
    Prepare(*list);
    out.insert(out.end(), list->items.begin(), list->items.end());
    bounds_.push_back(out.size());
  }
  // Each list is in order: merge them pairwise until one run is left.
  std::vector<size_t> next;
  // bounds_ holds the edges of the runs, one more than there are runs. Runs of 3, 2 and 4 starting
  // at 0 give 0, 3, 5, 9; the first pass leaves 0, 5, 9, carrying the odd last run over, and the
  // second 0, 9.
  while (bounds_.size() > 2) {
    next.clear();
    next.push_back(bounds_[0]);
    size_t runs = bounds_.size() - 1, i = 0;
    for (; i + 1 < runs; i += 2) {
      std::inplace_merge(out.begin() + static_cast<std::ptrdiff_t>(bounds_[i]),
                         out.begin() + static_cast<std::ptrdiff_t>(bounds_[i + 1]),
                         out.begin() + static_cast<std::ptrdiff_t>(bounds_[i + 2]),
                         InHierarchyOrder);
      next.push_back(bounds_[i + 2]);
    }
    if (i < runs) next.push_back(bounds_[runs]);
    bounds_.swap(next);
  }
}

Component* ComponentLookups::FindFirst(const TypeInfo& type) {
  Component* first = nullptr;
  for (detail::LookupList* list : ListsDerivingFrom(type)) {
    // A list of nothing but holes is empty after Prepare, and front() needs an element.
    if (list->items.size() == list->holes) continue;
    Prepare(*list);
    if (!first || InHierarchyOrder(list->items.front(), first)) first = list->items.front();
  }
  return first;
}

namespace {
size_t Depth(const SceneObject* o) {
  size_t d = 0;
  for (; o->parent(); o = o->parent()) ++d;
  return d;
}
}  // namespace

bool ComponentLookups::InHierarchyOrder(const Component* a, const Component* b) {
  if (a == b) return false;
  const SceneObject* oa = a->owner_;
  const SceneObject* ob = b->owner_;
  if (oa == ob) return oa->FastComponentIndex(*a) < oa->FastComponentIndex(*b);
  const size_t depthA = Depth(oa), depthB = Depth(ob);
  const SceneObject* x = oa;
  const SceneObject* y = ob;
  // The deeper side climbs to the other's level: depths 3 and 1 lift x by two and leave y alone.
  for (size_t d = depthA; d > depthB; --d) x = x->parent_;
  for (size_t d = depthB; d > depthA; --d) y = y->parent_;
  if (x == y) return depthA < depthB;  // one is below the other: the parent comes first
  // Both climb in step until they are siblings or both roots; roots share a null parent, so the
  // loop ends there at the latest.
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  if (!x->parent_ && x->scene_ != y->scene_) {
    uint32_t sa = x->scene_ ? x->scene_->order_ : 0, sb = y->scene_ ? y->scene_->order_ : 0;
    return sa < sb;
  }
  return x->FastSiblingIndex() < y->FastSiblingIndex();
}

}  // namespace engine
