/*
 * Builds type descriptions and keeps those known by name. A description copies its base's lineage
 * when constructed, so the base must be complete first. Lookups climb the chain of bases, and the
 * registry stores bare pointers, so an added description must stay alive.
 */
#include "engine/core/reflection.h"

namespace engine {

namespace {
uint32_t g_typeCount = 0;  // descriptions are made on the main thread, at start-up or first use
}  // namespace

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, std::string declaredIn)
    : name_(std::move(name)), base_(base), declaredIn_(std::move(declaredIn)), id_(++g_typeCount) {
  // Root first, own id last: a type with id 5 whose base has lineage {1, 3} gets {1, 3, 5}.
  if (base) lineage_ = base->lineage_;
  lineage_.push_back(id_);
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  // The search starts at the type itself, so its own field hides a base's field of the same name.
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& f : t->fields)
      if (f.name == name) return &f;
  return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (auto& a : t->actions)
      if (a.name == name) return &a;
  return nullptr;
}

Registry& Registry::Instance() {
  static Registry registry;
  return registry;
}

void Registry::Add(const TypeInfo& type) {
  auto [it, added] = byName_.emplace(type.name(), &type);
  if (added) {
    ordered_.push_back(&type);
    return;
  }
  // Adding the same description again changes nothing.
  if (it->second == &type) return;
  throw RegistrationError("type name \"" + type.name() +
                          "\" is taken twice: by the type declared in " + it->second->declaredIn() +
                          " and by the one declared in " + type.declaredIn() +
                          "; register one of them under a namespaced name (ENGINE_TYPE_NAMED)");
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
  return ordered_;
}

}  // namespace engine
