#pragma once
// Building a type's description: TypeBuilder (what a type's static Describe function is given)
// and the macros that declare a type's description (ENGINE_TYPE and its relatives). See
// reflection.h for how a type describes itself.

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/reflection_codecs.h"
#include "engine/core/reflection_types.h"

namespace engine {

template <class A>
bool ConvertArg(const ActionArg& arg, A& out);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // An authored field: loaded from content and copied into copies.
  template <class F>
  TypeBuilder& Field(const char* name, F T::*member) {
    info_.fields.push_back({name,
                            [member](Object& o, const Json& j, LoadContext& ctx) {
                              LoadValue(j, static_cast<T&>(o).*member, ctx);
                            },
                            [member](const Object& a, Object& b, CopyContext& ctx) {
                              CopyValue(static_cast<const T&>(a).*member,
                                        static_cast<T&>(b).*member, ctx);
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
    field.load = [inner = std::move(field.load), numbers = lastNumbers_, min, max](
                     Object& o, const Json& j, LoadContext& ctx) {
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
    info_.actions.push_back(
        {name, 0, [method](Object& o, const ActionArg&) { (static_cast<T&>(o).*method)(); }});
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
    info_.interfaces.push_back({&I::StaticType(), [](Object& o) -> void* {
                                  return static_cast<I*>(&static_cast<T&>(o));
                                }});
    return *this;
  }

  // Runtime state that decides play, for the world's state digest: a member hashed as its
  // value (numbers, enums, texts, vectors, lists of them), or a const method that feeds the
  // hasher itself (for state kept in containers or behind references).
  //   t.State(&Inventory::maxCount).State(&Inventory::HashState);
  template <class F>
  requires StateHashable<F> TypeBuilder& State(F T::*member) {
    info_.AddStatePart(
        [member](const Object& o, StateHasher& h) { h.Add(static_cast<const T&>(o).*member); });
    return *this;
  }
  TypeBuilder& State(void (T::*method)(StateHasher&) const) {
    info_.AddStatePart(
        [method](const Object& o, StateHasher& h) { (static_cast<const T&>(o).*method)(h); });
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

// What each of the macros below declares in a described class (not for use on its own): its
// base, its description built once (registered under its name when `Named`), and the virtual
// that answers it.
#define ENGINE_DETAIL_DESCRIBED_TYPE(Self, Name, Named, DeclaredIn, ...) \
 public:                                                                 \
  using Base = __VA_ARGS__;                                              \
  using DescribedType = Self;                                            \
  static const ::engine::TypeInfo& StaticType() {                        \
    static const ::engine::TypeInfo& info =                              \
        ::engine::detail::BuildType<Self>(Name, Named, DeclaredIn);      \
    return info;                                                         \
  }                                                                      \
  const ::engine::TypeInfo& Type() const override {                      \
    return StaticType();                                                 \
  }                                                                      \
                                                                         \
 private:

// Declares the reflected type of a class under an explicit (namespaced) name,
// "Stackyard.Pickables.Pickable", and its base.
#define ENGINE_TYPE_NAMED(Self, Name, ...) \
  ENGINE_DETAIL_DESCRIBED_TYPE(Self, Name, true, __FILE__, __VA_ARGS__)

// The same named after the class itself.
#define ENGINE_TYPE(Self, ...) ENGINE_TYPE_NAMED(Self, #Self, __VA_ARGS__)

// Declares an interface's description; the class itself stays a plain abstract class.
#define ENGINE_INTERFACE(Self, Name)                               \
 public:                                                           \
  static const ::engine::TypeInfo& StaticType() {                  \
    static const ::engine::TypeInfo info(Name, nullptr, __FILE__); \
    return info;                                                   \
  }                                                                \
                                                                   \
 private:

// For generic intermediate classes (templates) that content never names directly.
#define ENGINE_GENERIC_TYPE(Self, Name, ...) \
  ENGINE_DETAIL_DESCRIBED_TYPE(Self, Name, false, "", __VA_ARGS__)

}  // namespace engine
