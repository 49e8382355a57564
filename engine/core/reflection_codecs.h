#pragma once
// Field codecs: how a described field is read from content and copied into a copy of its owner.
//
// FieldCodec<F> has `Load(const Json&, F&, LoadContext&)` and `Copy(const F&, F&, CopyContext&)`.
// The codecs here cover numbers, true/false, texts, enums, the math types, references, lists
// and plain records with `static void Describe(StructBuilder<S>&)`; other headers add their own
// (keys, events, ids). A codec's Load is declared in its header and defined in a source file
// that includes engine/core/reflection_json.h, so describing a type never compiles the JSON
// library; the templates below only pass the JSON value on to the loaders of
// engine/core/detail/field_loaders.h.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/detail/field_loaders.h"
#include "engine/core/reflection_types.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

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

// A text, or nothing for null; anything else fails with "<expected>, got <kind>". For codecs
// declared in headers whose values are written as texts (ids, names).
std::optional<std::string> LoadTextOrNull(const Json& j, LoadContext& ctx, const char* expected);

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
  static void Load(const Json& j, bool& out, LoadContext& ctx);
};

// A whole number that fits `F`, from an integer or a whole float; anything else (a fraction, a
// value beyond F's range) fails rather than being cut or wrapped.
template <class F>
F LoadWholeNumber(const Json& j, LoadContext& ctx) {
  using Limits = std::numeric_limits<F>;
  const detail::WholeNumberRange range{static_cast<int64_t>(Limits::lowest()),
                                       static_cast<uint64_t>(Limits::max())};
  return static_cast<F>(detail::LoadWholeNumber(j, range, ctx));
}

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>>
    : PlainCopy<F> {
  static void Load(const Json& j, F& out, LoadContext& ctx) { out = LoadWholeNumber<F>(j, ctx); }
};

// A number that fits the field: a double beyond the float range fails instead of becoming
// infinity (or undefined behaviour). "max", "-max", "infinity" and "-infinity" name the limits.
template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> : PlainCopy<F> {
  static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>,
                "a number field is a float or a double");
  static void Load(const Json& j, F& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<F, float>) {
      out = detail::LoadFloatField(j, ctx);
    } else {
      out = detail::LoadDoubleField(j, ctx);
    }
  }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static void Load(const Json& j, std::string& out, LoadContext& ctx);
};

// An enum's underlying bounds and value names, gathered once.
template <class E>
const detail::EnumShape& EnumShapeOf() {
  static const detail::EnumShape shape = [] {
    using U = std::underlying_type_t<E>;
    using Limits = std::numeric_limits<U>;
    detail::EnumShape s{
        {static_cast<int64_t>(Limits::lowest()), static_cast<uint64_t>(Limits::max())}, false, {}};
    if constexpr (requires { EnumNames<E>::entries; }) {
      s.named = true;
      for (auto& [name, value] : EnumNames<E>::entries)
        s.entries.push_back({name, static_cast<uint64_t>(static_cast<U>(value))});
    }
    return s;
  }();
  return shape;
}

// An enum is written by a value name (when it has EnumNames) or by a number, which must still
// be one of the named values.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static void Load(const Json& j, E& out, LoadContext& ctx) {
    using U = std::underlying_type_t<E>;
    out = static_cast<E>(static_cast<U>(detail::LoadEnum(j, EnumShapeOf<E>(), ctx)));
  }
};

// A vector is a list of its 2, 3 or 4 numbers.
template <>
struct FieldCodec<Vector2> : PlainCopy<Vector2> {
  static void Load(const Json& j, Vector2& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> : PlainCopy<Vector3> {
  static void Load(const Json& j, Vector3& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4> : PlainCopy<Vector4> {
  static void Load(const Json& j, Vector4& v, LoadContext& ctx);
};
// A rectangle is [x, y, width, height].
template <>
struct FieldCodec<Rect> : PlainCopy<Rect> {
  static void Load(const Json& j, Rect& r, LoadContext& ctx);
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

// A reference is null, a content path ("templates/brick.template.json"), or {"ref": id} (with
// an optional "component": type) naming an object of the same file. A copy's reference into
// the copied tree points at the copy's object; one outside the tree stays.
template <class T>
struct FieldCodec<Ref<T>> {
  static void Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
    detail::LoadReference(j, &T::StaticType, ctx, [&out](Object* o) { out = static_cast<T*>(o); });
  }
  static void Copy(const Ref<T>& source, Ref<T>& copy, CopyContext& ctx) {
    copy = static_cast<T*>(ctx.Remap(source.Get()));
  }
};

// A list is a JSON list of its items.
template <class F>
struct FieldCodec<std::vector<F>> {
  static void Load(const Json& j, std::vector<F>& out, LoadContext& ctx) {
    static constexpr detail::ListOps ops{
        [](void* list, size_t count) {
          auto& items = *static_cast<std::vector<F>*>(list);
          items.clear();
          items.resize(count);
        },
        [](const Json& item, void* list, size_t index, LoadContext& c) {
          LoadValue(item, (*static_cast<std::vector<F>*>(list))[index], c);
        }};
    detail::LoadList(j, &out, ops, ctx);
  }
  static void Copy(const std::vector<F>& source, std::vector<F>& copy, CopyContext& ctx) {
    copy.clear();
    copy.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) CopyValue(source[i], copy[i], ctx);
  }
};

// ---- range checks -----------------------------------------------------------------------------

// The numbers a field holds, for range checks: the value itself, a vector's components, a
// list's items.
template <class F>
requires std::is_arithmetic_v<F>
void NumbersOf(const F& v, std::vector<double>& out) {
  out.push_back(static_cast<double>(v));
}
inline void NumbersOf(const Vector2& v, std::vector<double>& out) {
  out.insert(out.end(), {v.x, v.y});
}
inline void NumbersOf(const Vector3& v, std::vector<double>& out) {
  out.insert(out.end(), {v.x, v.y, v.z});
}
inline void NumbersOf(const Vector4& v, std::vector<double>& out) {
  out.insert(out.end(), {v.x, v.y, v.z, v.w});
}
template <class F>
void NumbersOf(const std::vector<F>& list, std::vector<double>& out);
template <class F>
concept HasNumbers = requires(const F& f, std::vector<double>& out) {
  NumbersOf(f, out);
};
template <class F>
void NumbersOf(const std::vector<F>& list, std::vector<double>& out) {
  if constexpr (HasNumbers<F>)
    for (const F& item : list) NumbersOf(item, out);
}
// "is 0, outside 1 to 179": the text of a range failure.
std::string RangeProblem(double value, double min, double max);

// ---- plain records described field by field ---------------------------------------------------

template <class S>
struct StructFields {
  std::vector<detail::RecordField> entries;
};

template <class S>
class StructBuilder {
 public:
  explicit StructBuilder(StructFields<S>& fields) : fields_(fields) {}
  template <class F>
  StructBuilder& Field(const char* name, F S::*member) {
    fields_.entries.push_back({name,
                               [member](void* s, const Json& j, LoadContext& ctx) {
                                 LoadValue(j, static_cast<S*>(s)->*member, ctx);
                               },
                               [member](const void* a, void* b, CopyContext& ctx) {
                                 CopyValue(static_cast<const S*>(a)->*member,
                                           static_cast<S*>(b)->*member, ctx);
                               }});
    lastNumbers_ = nullptr;
    if constexpr (HasNumbers<F>)
      lastNumbers_ = [member](const void* s, std::vector<double>& out) {
        NumbersOf(static_cast<const S*>(s)->*member, out);
      };
    return *this;
  }
  // The valid range of the field just described, both ends included (as TypeBuilder::Range).
  StructBuilder& Range(double min, double max) {
    if (fields_.entries.empty() || !lastNumbers_)
      throw std::logic_error("Range follows the Field of a numeric field");
    auto& entry = fields_.entries.back();
    std::function<void(void*, const Json&, LoadContext&)> inner = std::move(entry.load);
    entry.load = [inner = std::move(inner), numbers = lastNumbers_, min, max](
                     void* s, const Json& j, LoadContext& ctx) {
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
  std::function<void(const void*, std::vector<double>&)> lastNumbers_;
};

template <class S>
concept DescribedStruct = requires(StructBuilder<S>& b) {
  S::Describe(b);
};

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

// A record is a JSON object of its described fields; an unknown name is an error.
template <DescribedStruct S>
struct FieldCodec<S> {
  static void Load(const Json& j, S& out, LoadContext& ctx) {
    detail::LoadRecord(j, &out, FieldsOf<S>().entries, ctx);
  }
  static void Copy(const S& source, S& copy, CopyContext& ctx) {
    for (auto& e : FieldsOf<S>().entries) e.copy(&source, &copy, ctx);
  }
};

}  // namespace engine
