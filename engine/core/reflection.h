#pragma once
// Reflection: one description per component and asset type, used for three things only:
// loading content, copying objects (Instantiate) and calling actions from authored events.
//
// A type describes itself with ENGINE_TYPE and an optional static Describe function:
//
//   class Brick : public InventoryItem {
//     ENGINE_TYPE(Brick, InventoryItem)
//    public:
//     static void Describe(engine::TypeBuilder<Brick>& t) {
//       t.Field("destroyOnChop", &Brick::destroyOnChop);
//     }
//     bool destroyOnChop = false;   // authored
//     Color color;                  // runtime: not described, so copies start at the default
//   };
//
// Only described fields are loaded and copied; everything else is runtime state that starts at
// its default in every copy. A type becomes known by name (for content files) the first time its
// StaticType() is asked for; each library has a Register…Types() function that asks for all of its
// types at start-up.
//
// Libraries that must not collide with the game's short names register under a namespaced name:
//
//   class Pickable : public engine::Behaviour {
//     ENGINE_TYPE_NAMED(Pickable, "Stackyard.Pickables.Pickable", engine::Behaviour)
//   };
//
// Two different types asking for the same name is a start-up error (RegistrationError) that
// names the headers of both, so it is fixed before any content is read.
//
// Interfaces (plain abstract classes, not Objects) get a description of their own with
// ENGINE_INTERFACE, and a type lists the ones it implements in Describe:
//
//   class IInteractor { ENGINE_INTERFACE(IInteractor, "Stackyard.Inventory.IInteractor") … };
//   static void Describe(engine::TypeBuilder<Mover>& t) { t.Implements<IInteractor>(); }
//
// SceneObject::GetInterface<I>() then finds the first component whose description (or a base's)
// lists I, by comparing descriptions, never names.
//
// Type tests: every description has a small id and knows the ids of its bases, so "is this
// object a T" (TypeInfo::DerivesFrom, Cast<T>, GetComponent<T>, the world's look-ups) is one
// comparison. Only a class without a description of its own (no ENGINE_TYPE in it) is told apart
// by dynamic_cast, since it shares its base's description.

#include <any>
#include <cmath>
#include <limits>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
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
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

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
  PathScope(LoadContext& ctx, std::string segment) : ctx_(ctx) { ctx_.PushPath(std::move(segment)); }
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

// ---- field codecs -----------------------------------------------------------------------------

// FieldCodec<F> reads a field of type F from JSON and copies it into a copy of its owner.
// Specialised below for numbers, text, enums, math types, references and lists; a plain record
// with `static void Describe(StructBuilder<S>&)` is read field by field.
template <class F, class Enable = void>
struct FieldCodec;

template <class S>
class StructBuilder;

// Names for an enum's values, so content can write "LateFrame" instead of 0. Specialise:
//   template <> struct engine::EnumNames<UpdateType> {
//     static constexpr std::pair<const char*, UpdateType> entries[] = {{"LateFrame", ...}, …};
//   };
template <class E>
struct EnumNames {
  static constexpr bool undefined = true;
};

std::string JsonKind(const Json& j);  // "number", "text", "list", … for messages

template <class F>
void LoadValue(const Json& j, F& out, LoadContext& ctx) {
  FieldCodec<F>::Load(j, out, ctx);
}
template <class F>
void CopyValue(const F& source, F& copy, CopyContext& ctx) {
  FieldCodec<F>::Copy(source, copy, ctx);
}

template <class F>
struct PlainCopy {
  static void Copy(const F& source, F& copy, CopyContext&) { copy = source; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static void Load(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonKind(j));
    out = j.get<bool>();
  }
};

// A whole number that fits `F`, from an integer or a whole float; anything else (a fraction, a
// value beyond F's range) fails rather than being cut or wrapped.
template <class F>
F LoadWholeNumber(const Json& j, LoadContext& ctx) {
  using Limits = std::numeric_limits<F>;
  auto outside = [&](const std::string& text) {
    ctx.Fail("the whole number " + text + " is outside " + std::to_string(Limits::lowest()) + " to " +
             std::to_string(Limits::max()));
  };
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(Limits::max())) outside(std::to_string(v));
    return static_cast<F>(v);
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<F>) {
      if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max())) outside(std::to_string(v));
    } else {
      if (v < static_cast<int64_t>(Limits::lowest()) || v > static_cast<int64_t>(Limits::max())) outside(std::to_string(v));
    }
    return static_cast<F>(v);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) ctx.Fail("expected a whole number, got " + j.dump());
    // Compared as doubles: the bounds of 64-bit types round up to the next power of two.
    if (d < static_cast<double>(Limits::lowest()) || d >= static_cast<double>(Limits::max()) + 1.0) outside(j.dump());
    return static_cast<F>(d);
  }
  ctx.Fail("expected a whole number, got " + JsonKind(j));
  return F{};
}

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>>
    : PlainCopy<F> {
  static void Load(const Json& j, F& out, LoadContext& ctx) { out = LoadWholeNumber<F>(j, ctx); }
};

// A number that fits a float: a double beyond the float range fails instead of becoming
// infinity (or undefined behaviour). "max", "-max", "infinity" and "-infinity" name the limits.
float LoadFloatNumber(const Json& j, LoadContext& ctx);

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> : PlainCopy<F> {
  static void Load(const Json& j, F& out, LoadContext& ctx) {
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      if (s == "max" || s == "infinity") { out = std::numeric_limits<F>::infinity(); if (s == "max") out = std::numeric_limits<F>::max(); return; }
      if (s == "-max" || s == "-infinity") { out = -std::numeric_limits<F>::infinity(); if (s == "-max") out = std::numeric_limits<F>::lowest(); return; }
    }
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
    if constexpr (std::is_same_v<F, float>) {
      out = LoadFloatNumber(j, ctx);
    } else {
      out = static_cast<F>(j.get<double>());
    }
  }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static void Load(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text, got " + JsonKind(j));
    out = j.get<std::string>();
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static void Load(const Json& j, E& out, LoadContext& ctx) {
    using U = std::underlying_type_t<E>;
    if (j.is_number()) {
      U raw = LoadWholeNumber<U>(j, ctx);
      if constexpr (requires { EnumNames<E>::entries; }) {
        // A number must still be one of the named values.
        bool known = false;
        for (auto& entry : EnumNames<E>::entries) known = known || static_cast<U>(entry.second) == raw;
        if (!known) ctx.Fail("the value " + std::to_string(raw) + " is not one of this field's values");
      }
      out = static_cast<E>(raw);
      return;
    }
    if constexpr (requires { EnumNames<E>::entries; }) {
      if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (auto& [name, value] : EnumNames<E>::entries)
          if (s == name) {
            out = value;
            return;
          }
        std::string known;
        for (auto& entry : EnumNames<E>::entries) known += (known.empty() ? "" : ", ") + std::string(entry.first);
        ctx.Fail("unknown value \"" + s + "\"; expected one of " + known);
      }
      ctx.Fail("expected a value name or number, got " + JsonKind(j));
    } else {
      (void)sizeof(U);
      ctx.Fail("expected a number, got " + JsonKind(j));
    }
  }
};

// Reads a JSON list of exactly `n` (or one of the allowed sizes) numbers.
void LoadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx);

template <>
struct FieldCodec<Vector2> : PlainCopy<Vector2> {
  static void Load(const Json& j, Vector2& v, LoadContext& ctx) { LoadFloats(j, &v.x, 2, 2, ctx); }
};
template <>
struct FieldCodec<Vector3> : PlainCopy<Vector3> {
  static void Load(const Json& j, Vector3& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4> : PlainCopy<Vector4> {
  static void Load(const Json& j, Vector4& v, LoadContext& ctx) { LoadFloats(j, &v.x, 4, 4, ctx); }
};
// A rectangle is [x, y, width, height].
template <>
struct FieldCodec<Rect> : PlainCopy<Rect> {
  static void Load(const Json& j, Rect& r, LoadContext& ctx) { LoadFloats(j, &r.x, 4, 4, ctx); }
};
// A rotation is three Euler angles in degrees, or four quaternion components x, y, z, w.
template <>
struct FieldCodec<Quaternion> : PlainCopy<Quaternion> {
  static void Load(const Json& j, Quaternion& q, LoadContext& ctx);
};
// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> : PlainCopy<Color> {
  static void Load(const Json& j, Color& c, LoadContext& ctx);
};
// A curve is a list of keys, each [time, value] or [time, value, inTangent, outTangent] or an
// object with those names; keys given as pairs get smooth tangents.
template <>
struct FieldCodec<Curve> : PlainCopy<Curve> {
  static void Load(const Json& j, Curve& c, LoadContext& ctx);
};
// A gradient is {"colorKeys": [{"color": …, "time": …}], "alphaKeys": [{"alpha": …, "time": …}],
// "mode": "Blend" | "Fixed"}.
template <>
struct FieldCodec<Gradient> : PlainCopy<Gradient> {
  static void Load(const Json& j, Gradient& g, LoadContext& ctx);
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (j.is_string()) {
      out = static_cast<T*>(ctx.LoadByPath(j.get<std::string>(), T::StaticType()));
      return;
    }
    if (j.is_object() && j.contains("ref")) {
      if (!j["ref"].is_string()) ctx.Fail("\"ref\" must be the text id of an object of this file");
      std::string component;
      if (j.contains("component")) {
        if (!j["component"].is_string()) ctx.Fail("\"component\" must be a type name");
        component = j["component"].get<std::string>();
      }
      for (auto& [key, value] : j.items())
        if (key != "ref" && key != "component") ctx.Fail("unknown key \"" + key + "\" in a reference");
      ctx.ResolveLater(j["ref"].get<std::string>(), component, T::StaticType(),
                       [&out](Object* o) { out = static_cast<T*>(o); });
      return;
    }
    ctx.Fail("expected a reference ({\"ref\": id} or a content path), got " + JsonKind(j));
  }
  static void Copy(const Ref<T>& source, Ref<T>& copy, CopyContext& ctx) {
    copy = static_cast<T*>(ctx.Remap(source.Get()));
  }
};

template <class F>
struct FieldCodec<std::vector<F>> {
  static void Load(const Json& j, std::vector<F>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, got " + JsonKind(j));
    out.clear();
    out.resize(j.size());  // sized up front: deferred references keep pointers into it
    for (size_t i = 0; i < j.size(); ++i) {
      PathScope scope(ctx, "[" + std::to_string(i) + "]");
      LoadValue(j[i], out[i], ctx);
    }
  }
  static void Copy(const std::vector<F>& source, std::vector<F>& copy, CopyContext& ctx) {
    copy.clear();
    copy.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) CopyValue(source[i], copy[i], ctx);
  }
};

// ---- plain records described field by field ---------------------------------------------------

// The numbers a field holds, for range checks: the value itself, a vector's components, a
// list's items.
template <class F>
  requires std::is_arithmetic_v<F>
void NumbersOf(const F& v, std::vector<double>& out) {
  out.push_back(static_cast<double>(v));
}
inline void NumbersOf(const Vector2& v, std::vector<double>& out) { out.insert(out.end(), {v.x, v.y}); }
inline void NumbersOf(const Vector3& v, std::vector<double>& out) { out.insert(out.end(), {v.x, v.y, v.z}); }
inline void NumbersOf(const Vector4& v, std::vector<double>& out) { out.insert(out.end(), {v.x, v.y, v.z, v.w}); }
template <class F>
void NumbersOf(const std::vector<F>& list, std::vector<double>& out);
template <class F>
concept HasNumbers = requires(const F& f, std::vector<double>& out) { NumbersOf(f, out); };
template <class F>
void NumbersOf(const std::vector<F>& list, std::vector<double>& out) {
  if constexpr (HasNumbers<F>)
    for (const F& item : list) NumbersOf(item, out);
}
// "is 0, outside 1 to 179": the text of a range failure.
std::string RangeProblem(double value, double min, double max);


template <class S>
struct StructFields {
  struct Entry {
    std::string name;
    std::function<void(S&, const Json&, LoadContext&)> load;
    std::function<void(const S&, S&, CopyContext&)> copy;
  };
  std::vector<Entry> entries;
};

template <class S>
class StructBuilder {
 public:
  explicit StructBuilder(StructFields<S>& fields) : fields_(fields) {}
  template <class F>
  StructBuilder& Field(const char* name, F S::*member) {
    fields_.entries.push_back(
        {name, [member](S& s, const Json& j, LoadContext& ctx) { LoadValue(j, s.*member, ctx); },
         [member](const S& a, S& b, CopyContext& ctx) { CopyValue(a.*member, b.*member, ctx); }});
    lastNumbers_ = nullptr;
    if constexpr (HasNumbers<F>)
      lastNumbers_ = [member](const S& s, std::vector<double>& out) { NumbersOf(s.*member, out); };
    return *this;
  }
  // The valid range of the field just described, both ends included (as TypeBuilder::Range).
  StructBuilder& Range(double min, double max) {
    if (fields_.entries.empty() || !lastNumbers_) throw std::logic_error("Range follows the Field of a numeric field");
    auto& entry = fields_.entries.back();
    entry.load = [inner = std::move(entry.load), numbers = lastNumbers_, min, max](S& s, const Json& j,
                                                                                    LoadContext& ctx) {
      inner(s, j, ctx);
      std::vector<double> values;
      numbers(s, values);
      for (double v : values)
        if (!(v >= min && v <= max)) ctx.Fail(RangeProblem(v, min, max));
    };
    return *this;
  }

 private:
  StructFields<S>& fields_;
  std::function<void(const S&, std::vector<double>&)> lastNumbers_;
};

template <class S>
concept DescribedStruct = requires(StructBuilder<S>& b) { S::Describe(b); };

template <class S>
const StructFields<S>& FieldsOf() {
  static const StructFields<S> fields = [] {
    StructFields<S> f;
    StructBuilder<S> b(f);
    S::Describe(b);
    return f;
  }();
  return fields;
}

template <DescribedStruct S>
struct FieldCodec<S> {
  static void Load(const Json& j, S& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + JsonKind(j));
    const auto& fields = FieldsOf<S>();
    for (auto& [key, value] : j.items()) {
      const typename StructFields<S>::Entry* entry = nullptr;
      for (auto& e : fields.entries)
        if (e.name == key) entry = &e;
      if (!entry) ctx.Fail("unknown field \"" + key + "\"");
      PathScope scope(ctx, key);
      entry->load(out, value, ctx);
    }
  }
  static void Copy(const S& source, S& copy, CopyContext& ctx) {
    for (auto& e : FieldsOf<S>().entries) e.copy(source, copy, ctx);
  }
};

// ---- building a type's description ------------------------------------------------------------


template <class A>
bool ConvertArg(const ActionArg& arg, A& out);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // An authored field: loaded from content and copied into copies.
  template <class F>
  TypeBuilder& Field(const char* name, F T::*member) {
    info_.fields.push_back(
        {name,
         [member](Object& o, const Json& j, LoadContext& ctx) {
           LoadValue(j, static_cast<T&>(o).*member, ctx);
         },
         [member](const Object& a, Object& b, CopyContext& ctx) {
           CopyValue(static_cast<const T&>(a).*member, static_cast<T&>(b).*member, ctx);
         },
         std::nullopt, std::nullopt});
    lastNumbers_ = nullptr;
    if constexpr (HasNumbers<F>)
      lastNumbers_ = [member](const Object& o, std::vector<double>& out) {
        NumbersOf(static_cast<const T&>(o).*member, out);
      };
    return *this;
  }

  // The valid range of the field just described, both ends included: content with a value
  // outside it (any component of a vector, any item of a list) is refused, naming the range.
  //   t.Field("fieldOfView", &Camera::fieldOfView).Range(1, 179);
  TypeBuilder& Range(double min, double max) {
    if (info_.fields.empty() || !lastNumbers_)
      throw std::logic_error(info_.name() + ": Range follows the Field of a numeric field");
    FieldInfo& field = info_.fields.back();
    field.min = min;
    field.max = max;
    field.load = [inner = std::move(field.load), numbers = lastNumbers_, min, max](Object& o, const Json& j,
                                                                                    LoadContext& ctx) {
      inner(o, j, ctx);
      std::vector<double> values;
      numbers(o, values);
      for (double v : values)
        if (!(v >= min && v <= max)) ctx.Fail(RangeProblem(v, min, max));
    };
    return *this;
  }

  // An operation that authored events may call by name.
  TypeBuilder& Action(const char* name, void (T::*method)()) {
    info_.actions.push_back({name, 0, [method](Object& o, const ActionArg&) {
                               (static_cast<T&>(o).*method)();
                             }});
    return *this;
  }
  template <class A>
  TypeBuilder& Action(const char* name, void (T::*method)(A)) {
    using Plain = std::remove_cvref_t<A>;
    std::string actionName = name;
    info_.actions.push_back({name, 1, [method, actionName](Object& o, const ActionArg& arg) {
                               Plain value{};  // NOLINT: filled by ConvertArg
                               if (!ConvertArg(arg, value))
                                 throw std::invalid_argument("action " + actionName +
                                                             " got an argument of the wrong type");
                               (static_cast<T&>(o).*method)(value);
                             }});
    return *this;
  }

  // An interface this type implements (a class declared with ENGINE_INTERFACE).
  template <class I>
  TypeBuilder& Implements() {
    static_assert(std::is_base_of_v<I, T>, "a type implements only interfaces it derives from");
    info_.interfaces.push_back(
        {&I::StaticType(), [](Object& o) -> void* { return static_cast<I*>(&static_cast<T&>(o)); }});
    return *this;
  }

  // Runtime state that decides play, for the world's state digest: a member hashed as its
  // value (numbers, enums, texts, vectors, lists of them), or a const method that feeds the
  // hasher itself (for state kept in containers or behind references).
  //   t.State(&Inventory::maxCount).State(&Inventory::HashState);
  template <class F>
    requires StateHashable<F>
  TypeBuilder& State(F T::*member) {
    info_.AddStatePart([member](const Object& o, StateHasher& h) { h.Add(static_cast<const T&>(o).*member); });
    return *this;
  }
  TypeBuilder& State(void (T::*method)(StateHasher&) const) {
    info_.AddStatePart([method](const Object& o, StateHasher& h) { (static_cast<const T&>(o).*method)(h); });
    return *this;
  }

  // An editing rule, applied once the fields of a loaded object are read (clamping and the like).
  TypeBuilder& OnLoaded(void (T::*method)()) {
    info_.loadedRules.push_back([method](Object& o) { (static_cast<T&>(o).*method)(); });
    return *this;
  }

 private:
  TypeInfo& info_;
  std::function<void(const Object&, std::vector<double>&)> lastNumbers_;
};

template <class A>
bool ConvertArg(const ActionArg& arg, A& out) {
  if (auto* any = std::get_if<std::any>(&arg)) {
    if (auto* value = std::any_cast<A>(any)) return out = *value, true;
    return false;
  }
  if constexpr (std::is_same_v<A, bool>) {
    if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
  } else if constexpr (std::is_integral_v<A>) {
    if (auto* i = std::get_if<int>(&arg)) return out = static_cast<A>(*i), true;
  } else if constexpr (std::is_floating_point_v<A>) {
    if (auto* f = std::get_if<float>(&arg)) return out = static_cast<A>(*f), true;
    if (auto* i = std::get_if<int>(&arg)) return out = static_cast<A>(*i), true;
  } else if constexpr (std::is_same_v<A, std::string>) {
    if (auto* s = std::get_if<std::string>(&arg)) return out = *s, true;
  } else if constexpr (std::is_pointer_v<A>) {
    using P = std::remove_cv_t<std::remove_pointer_t<A>>;
    if (auto* r = std::get_if<Ref<Object>>(&arg)) {
      Object* o = r->Get();
      if (o && !o->Type().IsA(P::StaticType())) return false;
      return out = static_cast<A>(o), true;
    }
  }
  return false;
}

namespace detail {

template <class T>
const TypeInfo* BaseTypeOf() {
  if constexpr (std::is_same_v<T, Object>) {
    return nullptr;
  } else {
    return &T::Base::StaticType();
  }
}

template <class T>
const TypeInfo& BuildType(const char* name, bool named, const char* declaredIn = "") {
  // Lives for the whole run once registered; a registration refused (a name taken twice) frees it.
  auto owned = std::make_unique<TypeInfo>(name, BaseTypeOf<T>(), declaredIn);
  TypeInfo* info = owned.get();
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info->factory = [] { return std::unique_ptr<Object>(new T()); };
  TypeBuilder<T> builder(*info);
  if constexpr (requires { static_cast<void (*)(TypeBuilder<T>&)>(&T::Describe); })
    T::Describe(builder);
  if (named) Registry::Instance().Add(*info);
  return *owned.release();
}

}  // namespace detail

// Declares the reflected type of a class: its name (the class name) and its base.
#define ENGINE_TYPE(Self, ...)                                                  \
 public:                                                                        \
  using Base = __VA_ARGS__;                                                     \
  using DescribedType = Self;                                                   \
  static const ::engine::TypeInfo& StaticType() {                               \
    static const ::engine::TypeInfo& info = ::engine::detail::BuildType<Self>(#Self, true, __FILE__); \
    return info;                                                                \
  }                                                                             \
  const ::engine::TypeInfo& Type() const override { return StaticType(); }      \
                                                                                \
 private:

// The same under an explicit (namespaced) name: "Stackyard.Pickables.Pickable".
#define ENGINE_TYPE_NAMED(Self, Name, ...)                                       \
 public:                                                                        \
  using Base = __VA_ARGS__;                                                     \
  using DescribedType = Self;                                                   \
  static const ::engine::TypeInfo& StaticType() {                               \
    static const ::engine::TypeInfo& info = ::engine::detail::BuildType<Self>(Name, true, __FILE__); \
    return info;                                                                \
  }                                                                             \
  const ::engine::TypeInfo& Type() const override { return StaticType(); }      \
                                                                                \
 private:

// Declares an interface's description; the class itself stays a plain abstract class.
#define ENGINE_INTERFACE(Self, Name)                                             \
 public:                                                                        \
  static const ::engine::TypeInfo& StaticType() {                               \
    static const ::engine::TypeInfo info(Name, nullptr, __FILE__);              \
    return info;                                                                \
  }                                                                             \
                                                                                \
 private:

// For generic intermediate classes (templates) that content never names directly.
#define ENGINE_GENERIC_TYPE(Self, Name, ...)                                     \
 public:                                                                        \
  using Base = __VA_ARGS__;                                                     \
  using DescribedType = Self;                                                   \
  static const ::engine::TypeInfo& StaticType() {                               \
    static const ::engine::TypeInfo& info = ::engine::detail::BuildType<Self>(Name, false); \
    return info;                                                                \
  }                                                                             \
  const ::engine::TypeInfo& Type() const override { return StaticType(); }      \
                                                                                \
 private:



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
