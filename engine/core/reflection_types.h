#pragma once
// The descriptions reflection keeps: one TypeInfo per component, asset and interface type, with
// its fields, actions, interfaces, editing rules and state parts, and the registry that finds a
// type by the name content files write. See reflection.h for how a type describes itself.
//
// Nothing here reads JSON: a field's loader takes the JSON value by reference (nlohmann's
// forward declaration names it), and the code that looks inside it lives in the codec sources.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/state_hasher.h"

namespace engine {

using Json = nlohmann::json;

// ---- contexts the field codecs work in --------------------------------------------------------

// A content file being read. Failures throw ContentError naming the file, the JSON path and why.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  [[noreturn]] virtual void Fail(const std::string& reason) = 0;
  virtual void PushPath(std::string segment) = 0;
  virtual void PopPath() = 0;
  // Another content file by its path: an asset, or a template's root object (or one of the
  // root's components when `want` is a component type). Fails when it is missing or of the
  // wrong type.
  virtual Object* LoadByPath(const std::string& path, const TypeInfo& want) = 0;
  // A reference to an object of the same file, by its "id"; resolved once the file is read.
  // `want` is SceneObject, a component type (found on the object), or the type of the
  // component the id names. `component` optionally names the component's type explicitly.
  virtual void ResolveLater(std::string id, std::string component, const TypeInfo& want,
                            std::function<void(Object*)> assign) = 0;
};

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A type name claimed by two different types: a programming error found at start-up.
class RegistrationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Scoped JSON path segment for error messages: objects[2] / components[0] / price.
class PathScope {
 public:
  PathScope(LoadContext& ctx, std::string segment) : ctx_(ctx) {
    ctx_.PushPath(std::move(segment));
  }
  ~PathScope() { ctx_.PopPath(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  LoadContext& ctx_;
};

// The originals of a copy mapped to their copies; references into the copied tree are remapped.
class CopyContext {
 public:
  void Map(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Remap(Object* target) const {
    auto it = map_.find(target);
    return it == map_.end() ? target : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// ---- the type description ---------------------------------------------------------------------

// The constant argument of an authored call, or the value an event passes on.
// Values of other types (an event's own argument passed on to an action) travel in the std::any.
using ActionArg =
    std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, std::any>;

struct FieldInfo {
  std::string name;
  std::function<void(Object&, const Json&, LoadContext&)> load;
  std::function<void(const Object& source, Object& copy, CopyContext&)> copy;
  // The valid range of a numeric field (every component of a vector, every item of a list),
  // both ends included, when it declared one; content outside it is refused.
  std::optional<double> min, max;
};

struct ActionInfo {
  std::string name;
  int argumentCount = 0;
  std::function<void(Object&, const ActionArg&)> invoke;
};

// An interface a type implements, with the conversion from the object to the interface (which
// may sit at another address than the object when the class has several bases).
struct InterfaceInfo {
  const TypeInfo* type = nullptr;
  void* (*cast)(Object&) = nullptr;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* base, std::string declaredIn = {});
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  const std::string& declaredIn() const { return declaredIn_; }  // the header, for messages
  // A small number of its own, given when the description is made (1, 2, 3, … in the order
  // descriptions are made; never 0), for tables indexed by type.
  uint32_t id() const { return id_; }
  // How many bases it has: 0 for Object (and for interfaces), 1 for Component, …
  uint32_t depth() const { return static_cast<uint32_t>(lineage_.size()) - 1; }
  // This type or one of its bases: one comparison, whatever the depth. The bases are the
  // described ones (ENGINE_TYPE's second argument, and its), so a class without a description
  // of its own is seen as its nearest described base.
  bool DerivesFrom(const TypeInfo& other) const {
    return other.depth() <= depth() && lineage_[other.depth()] == other.id_;
  }
  // This type, one of its bases, or an interface that it or a base implements.
  bool IsA(const TypeInfo& other) const {
    if (DerivesFrom(other)) return true;
    for (const TypeInfo* t = this; t; t = t->base_)
      for (auto& i : t->interfaces)
        if (i.type == &other) return true;
    return false;
  }
  // The interface `iface` of `object` (an object of this type), or nullptr when the type does
  // not implement it.
  void* CastToInterface(Object& object, const TypeInfo& iface) const {
    for (const TypeInfo* t = this; t; t = t->base_)
      for (auto& i : t->interfaces)
        if (i.type == &iface) return i.cast(object);
    return nullptr;
  }
  bool CanCreate() const { return static_cast<bool>(factory); }
  std::unique_ptr<Object> Create() const { return factory ? factory() : nullptr; }

  const FieldInfo* FindField(std::string_view name) const;    // own fields, then the bases'
  const ActionInfo* FindAction(std::string_view name) const;  // own actions, then the bases'
  // Every described field, base classes first, each in the order described.
  template <class F>
  void ForEachField(F&& f) const {
    if (base_) base_->ForEachField(f);
    for (auto& field : fields) f(field);
  }
  // The editing rules, base classes first; content loading applies them after the fields.
  void ApplyLoadedRules(Object& object) const {
    if (base_) base_->ApplyLoadedRules(object);
    for (auto& rule : loadedRules) rule(object);
  }

  std::function<std::unique_ptr<Object>()> factory;
  std::vector<FieldInfo> fields;
  std::vector<ActionInfo> actions;
  std::vector<std::function<void(Object&)>> loadedRules;
  std::vector<InterfaceInfo> interfaces;  // own ones; the bases' are found through base()

  // The runtime state the type adds to a world's state digest (engine/core/state_digest.h):
  // what decides play and is not already in the object's transform. Described with
  // TypeBuilder::State; a type whose description is made elsewhere (a library's) gets parts
  // added by AddStatePart at start-up. The bases' parts are found through base().
  void AddStatePart(std::function<void(const Object&, StateHasher&)> part) const {
    stateParts_.push_back(std::move(part));
  }
  // Every state part, base classes first.
  void HashState(const Object& object, StateHasher& hasher) const {
    if (base_) base_->HashState(object, hasher);
    for (auto& part : stateParts_) part(object, hasher);
  }
  bool HasState() const { return !stateParts_.empty() || (base_ && base_->HasState()); }

 private:
  std::string name_;
  const TypeInfo* base_;
  std::string declaredIn_;
  uint32_t id_;
  std::vector<uint32_t> lineage_;  // the ids of Object, …, the base, this type: [depth()] is id_
  // Added to after the description is built (AddStatePart): start-up only, main thread.
  mutable std::vector<std::function<void(const Object&, StateHasher&)>> stateParts_;
};

// Every named type, for content files.
class Registry {
 public:
  static Registry& Instance();
  // Throws RegistrationError when another type already holds the name.
  void Add(const TypeInfo& type);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::vector<const TypeInfo*> ordered_;
};

// ---- type tests -------------------------------------------------------------------------------

// Whether T has a description of its own (ENGINE_TYPE, ENGINE_TYPE_NAMED or ENGINE_GENERIC_TYPE
// in T itself). A class without one (a test's local component, a small subclass) shares its
// base's description, so type tests on it fall back to dynamic_cast.
template <class T>
constexpr bool HasOwnDescription = [] {
  if constexpr (requires { typename T::DescribedType; }) {
    return std::is_same_v<typename T::DescribedType, T> && std::is_base_of_v<Object, T>;
  } else {
    return false;
  }
}();

// `object` as a T, or nullptr when it is not one. For a described T this is a comparison of
// type ids; for any other T (no description of its own, an interface) a dynamic_cast.
template <class T, class From>
T* Cast(From* object) {
  if (!object) return nullptr;
  if constexpr (HasOwnDescription<T> && std::is_base_of_v<Object, From>) {
    if constexpr (std::is_base_of_v<T, From>) {
      return object;
    } else {
      return object->Type().DerivesFrom(T::StaticType()) ? static_cast<T*>(object) : nullptr;
    }
  } else {
    return dynamic_cast<T*>(object);
  }
}
template <class T, class From>
const T* Cast(const From* object) {
  return Cast<T>(const_cast<From*>(object));
}

}  // namespace engine
