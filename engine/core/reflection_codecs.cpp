// The field codecs' loaders: the one place that looks inside the JSON values of content fields.

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/reflection_json.h"

namespace engine {

std::string JsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a number";
    default:
      return "an unreadable value";
  }
}

namespace {
// Nine significant digits are enough to tell any two floats apart, and the longest such text fits
// the buffer easily.
std::string NumberText(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return buffer;
}
}  // namespace

std::string RangeProblem(double value, double min, double max) {
  return "the value " + NumberText(value) + " is outside the valid range " + NumberText(min) +
         " to " + NumberText(max);
}

// The caller must have checked that the value is a number. It is read as a double so that the
// range test comes before the narrowing: 1e39 fails here, while casting it to float would be
// undefined.
float LoadFloatNumber(const Json& j, LoadContext& ctx) {
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    ctx.Fail("the number " + j.dump() + " is too large for this field (at most about 3.4e38)");
  return static_cast<float>(d);
}

// `out` needs room for maxCount floats. Only as many as the list holds are written, so a caller
// that allows a shorter list can preset the rest. When an item fails, the ones before it are
// already stored.
void LoadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    std::string want = minCount == maxCount
                           ? std::to_string(minCount)
                           : std::to_string(minCount) + " to " + std::to_string(maxCount);
    ctx.Fail("expected a list of " + want + " numbers, got " +
             (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonKind(j)));
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number())
      ctx.Fail("item " + std::to_string(i) + " is " + JsonKind(j[i]) + ", not a number");
    // Opened after the kind check, whose message already names the item; from here on a failure
    // gets the index from the path.
    PathScope item(ctx, "[" + std::to_string(i) + "]");
    out[i] = LoadFloatNumber(j[i], ctx);
  }
}

std::optional<std::string> LoadTextOrNull(const Json& j, LoadContext& ctx, const char* expected) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) ctx.Fail(std::string(expected) + ", got " + JsonKind(j));
  return j.get<std::string>();
}

// ---- the loaders behind the codec templates ---------------------------------------------------

namespace detail {

// Returns the value as a 64-bit pattern that the caller casts back to its own type: -1 for a
// signed field travels as 2^64 - 1 and becomes -1 again after the cast.
uint64_t LoadWholeNumber(const Json& j, const WholeNumberRange& range, LoadContext& ctx) {
  auto outside = [&](const std::string& text) {
    ctx.Fail("the whole number " + text + " is outside " + std::to_string(range.lowest) + " to " +
             std::to_string(range.max));
  };
  // Tested first because the JSON library also counts unsigned values as integers, and one above
  // 2^63 - 1 would not survive being read as int64_t.
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > range.max) outside(std::to_string(v));
    return v;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    // The sign is checked before the cast, otherwise a negative value would turn into a huge
    // unsigned one and fail the upper bound. For an int8_t field -5 passes; for a uint8_t field it
    // is below the lowest, 0.
    if (v < range.lowest || (v > 0 && static_cast<uint64_t>(v) > range.max))
      outside(std::to_string(v));
    return static_cast<uint64_t>(v);
  }
  if (j.is_number_float()) {
    // A whole float such as 3.0 is accepted and 3.5 is not. For a uint8_t field 255.0 is below 255
    // + 1 and passes, while 256.0 fails.
    double d = j.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d)
      ctx.Fail("expected a whole number, got " + j.dump());
    // Compared as doubles: the bounds of 64-bit types round up to the next power of two.
    if (d < static_cast<double>(range.lowest) || d >= static_cast<double>(range.max) + 1.0)
      outside(j.dump());
    // Converting a negative double straight to an unsigned type is undefined, so it goes through
    // int64_t first.
    return d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
  }
  ctx.Fail("expected a whole number, got " + JsonKind(j));
  return 0;  // not reached: Fail throws
}

namespace {
// "max", "-max", "infinity" and "-infinity" name the limits of F; false for any other value.
template <class F>
bool LoadNamedLimit(const Json& j, F& out) {
  // On false `out` is untouched, and the callers then report an unknown text such as "big" as text
  // where a number was expected.
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "max")
    out = std::numeric_limits<F>::max();
  else if (s == "infinity")
    out = std::numeric_limits<F>::infinity();
  else if (s == "-max")
    out = std::numeric_limits<F>::lowest();
  else if (s == "-infinity")
    out = -std::numeric_limits<F>::infinity();
  else
    return false;
  return true;
}
}  // namespace

// The names are tried first, and they are the only way to an infinite value in a float field,
// since LoadFloatNumber refuses anything that is not finite.
float LoadFloatField(const Json& j, LoadContext& ctx) {
  float out = 0;
  if (LoadNamedLimit(j, out)) return out;
  if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
  return LoadFloatNumber(j, ctx);
}

double LoadDoubleField(const Json& j, LoadContext& ctx) {
  double out = 0;
  if (LoadNamedLimit(j, out)) return out;
  if (!j.is_number()) ctx.Fail("expected a number, got " + JsonKind(j));
  return j.get<double>();
}

// Values are compared and returned as 64-bit patterns. EnumShapeOf widens its entries the same
// way, so a named value of -1 matches the number -1 although both are held as 2^64 - 1.
uint64_t LoadEnum(const Json& j, const EnumShape& shape, LoadContext& ctx) {
  if (j.is_number()) {
    uint64_t raw = LoadWholeNumber(j, shape.range, ctx);
    if (shape.named) {
      // A number must still be one of the named values.
      bool known = false;
      for (auto& entry : shape.entries) known = known || entry.value == raw;
      if (!known) {
        // A signed enum's pattern is turned back for the message, so it shows -1 and not
        // 18446744073709551615.
        std::string text = shape.range.lowest < 0 ? std::to_string(static_cast<int64_t>(raw))
                                                  : std::to_string(raw);
        ctx.Fail("the value " + text + " is not one of this field's values");
      }
    }
    return raw;
  }
  // Without names there is no text to match, so such an enum is written as a number only.
  if (!shape.named) ctx.Fail("expected a number, got " + JsonKind(j));
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    for (auto& entry : shape.entries)
      if (s == entry.name) return entry.value;
    std::string known;
    for (auto& entry : shape.entries)
      known += (known.empty() ? "" : ", ") + std::string(entry.name);
    ctx.Fail("unknown value \"" + s + "\"; expected one of " + known);
  }
  ctx.Fail("expected a value name or number, got " + JsonKind(j));
  return 0;  // not reached: Fail throws
}

// A null or a path is assigned before this returns. An {"ref": id} hands `assign` on to be called
// once the object can be found, so whatever it captures, such as the address of the field, must
// stay valid and in place until then.
void LoadReference(const Json& j, const TypeInfo& (*want)(), LoadContext& ctx,
                   std::function<void(Object*)> assign) {
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  if (j.is_string()) {
    assign(ctx.LoadByPath(j.get<std::string>(), want()));
    return;
  }
  if (j.is_object() && j.contains("ref")) {
    if (!j["ref"].is_string()) ctx.Fail("\"ref\" must be the text id of an object of this file");
    std::string component;
    if (j.contains("component")) {
      if (!j["component"].is_string()) ctx.Fail("\"component\" must be a type name");
      component = j["component"].get<std::string>();
    }
    // Refusing other keys makes a misspelt "component" an error; otherwise the reference would
    // quietly be resolved without its type name.
    for (auto& [key, value] : j.items())
      if (key != "ref" && key != "component")
        ctx.Fail("unknown key \"" + key + "\" in a reference");
    ctx.ResolveLater(j["ref"].get<std::string>(), component, want(), std::move(assign));
    return;
  }
  ctx.Fail("expected a reference ({\"ref\": id} or a content path), got " + JsonKind(j));
}

// The item type is known only to `ops`, so one loop serves every list. The vector codec's resize
// clears first, so content replaces what the list held, and an empty JSON list leaves it empty.
void LoadList(const Json& j, void* list, const ListOps& ops, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list, got " + JsonKind(j));
  ops.resize(list, j.size());  // sized up front: deferred references keep pointers into it
  for (size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, "[" + std::to_string(i) + "]");
    ops.loadItem(j[i], list, i, ctx);
  }
}

// Driven by the keys in the content, not by the described fields: a field the content leaves out
// is not touched and keeps the value it had.
void LoadRecord(const Json& j, void* record, const std::vector<RecordField>& fields,
                LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object, got " + JsonKind(j));
  for (auto& [key, value] : j.items()) {
    const RecordField* entry = nullptr;
    // The search runs to the end, so if two entries share a name the later one is used.
    for (auto& field : fields)
      if (field.name == key) entry = &field;
    if (!entry) ctx.Fail("unknown field \"" + key + "\"");
    // Opened once the key is known to exist, so an unknown field is reported at the record that
    // holds it.
    PathScope scope(ctx, key);
    entry->load(record, value, ctx);
  }
}

}  // namespace detail

// ---- the codecs of single values --------------------------------------------------------------

void FieldCodec<bool>::Load(const Json& j, bool& out, LoadContext& ctx) {
  // Strict on purpose of type: 0, 1 and "true" are all refused.
  if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonKind(j));
  out = j.get<bool>();
}

void FieldCodec<std::string>::Load(const Json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a text, got " + JsonKind(j));
  out = j.get<std::string>();
}

void FieldCodec<Vector2>::Load(const Json& j, Vector2& v, LoadContext& ctx) {
  // Writes two floats starting at x, so x and y must stay adjacent and in this order. The Vector4
  // and Rect loaders depend on their four members in the same way.
  LoadFloats(j, &v.x, 2, 2, ctx);
}
void FieldCodec<Vector4>::Load(const Json& j, Vector4& v, LoadContext& ctx) {
  LoadFloats(j, &v.x, 4, 4, ctx);
}
void FieldCodec<Rect>::Load(const Json& j, Rect& r, LoadContext& ctx) {
  LoadFloats(j, &r.x, 4, 4, ctx);
}

void FieldCodec<Vector3>::Load(const Json& j, Vector3& v, LoadContext& ctx) {
  // Read into a local array first, so the vector keeps its old value if a component fails.
  float f[3];
  LoadFloats(j, f, 3, 3, ctx);
  v = {f[0], f[1], f[2]};
}

void FieldCodec<Quaternion>::Load(const Json& j, Quaternion& q, LoadContext& ctx) {
  float f[4];
  LoadFloats(j, f, 3, 4, ctx);
  // The length of the list picks the meaning: [0, 90, 0] is a set of Euler angles, [0, 0, 0, 1] is
  // taken as x, y, z, w just as written. With three items f[3] is never set, and never read.
  if (j.size() == 3) {
    q = Quaternion::Euler(f[0], f[1], f[2]);
  } else {
    q = Quaternion{f[0], f[1], f[2], f[3]};
  }
}

void FieldCodec<Color>::Load(const Json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    auto parsed = Color::FromHex(j.get<std::string>());
    if (!parsed)
      ctx.Fail("\"" + j.get<std::string>() + "\" is not a colour (#rrggbb or #rrggbbaa)");
    c = *parsed;
    return;
  }
  // The preset 1 stays when only three numbers are given, which makes [1, 0, 0] an opaque red.
  float f[4] = {0, 0, 0, 1};
  LoadFloats(j, f, 3, 4, ctx);
  c = Color{f[0], f[1], f[2], f[3]};
}

void FieldCodec<Curve>::Load(const Json& j, Curve& c, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of keys, got " + JsonKind(j));
  // `keys` and `smooth` run in parallel: each pass that succeeds adds one entry to both, and the
  // last loop relies on their indices matching.
  std::vector<Keyframe> keys;
  std::vector<bool> smooth;
  for (size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, "[" + std::to_string(i) + "]");
    const Json& k = j[i];
    Keyframe key;
    if (k.is_array()) {
      float f[4] = {0, 0, 0, 0};
      LoadFloats(k, f, 2, 4, ctx);
      // LoadFloats allows two to four items, so a list of three gets this far and is refused here,
      // as it has only one of the two tangents.
      if (k.size() == 3) ctx.Fail("a key is [time, value] or [time, value, inTangent, outTangent]");
      key = {f[0], f[1], f[2], f[3]};
      smooth.push_back(k.size() == 2);
    } else if (k.is_object()) {
      // Either tangent alone marks the key as hand-set, so it is not smoothed; the one left out
      // keeps the default of Keyframe.
      bool hasTangent = false;
      for (auto& [name, value] : k.items()) {
        PathScope field(ctx, name);
        if (name == "time")
          LoadValue(value, key.time, ctx);
        else if (name == "value")
          LoadValue(value, key.value, ctx);
        else if (name == "inTangent")
          LoadValue(value, key.inTangent, ctx), hasTangent = true;
        else if (name == "outTangent")
          LoadValue(value, key.outTangent, ctx), hasTangent = true;
        else
          ctx.Fail("unknown key field \"" + name + "\"");
      }
      smooth.push_back(!hasTangent);
    } else {
      ctx.Fail("a key is a list or an object, not " + JsonKind(k));
    }
    keys.push_back(key);
  }
  // Equal times are allowed: 0, 1, 1 passes, while 0, 2, 1 fails at key 2.
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].time < keys[i - 1].time)
      ctx.Fail("keys must be in time order (key " + std::to_string(i) + ")");
  c = Curve(keys);
  // SmoothTangents works on the keys inside the curve, so the curve is built first. Keys with
  // given tangents are skipped, which keeps their authored values.
  for (size_t i = 0; i < keys.size(); ++i)
    if (smooth[i]) c.SmoothTangents(static_cast<int>(i), 0);
}

void FieldCodec<Gradient>::Load(const Json& j, Gradient& g, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a gradient object, got " + JsonKind(j));
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  // Set before reading, so content without a "mode" gets Blend whatever the gradient held before.
  g.mode = GradientMode::Blend;
  for (auto& [name, value] : j.items()) {
    PathScope field(ctx, name);
    if (name == "colorKeys") {
      if (!value.is_array()) ctx.Fail("expected a list");
      for (size_t i = 0; i < value.size(); ++i) {
        PathScope item(ctx, "[" + std::to_string(i) + "]");
        GradientColorKey key;
        // Both keys are checked before they are indexed, because looking up a missing key in a
        // constant JSON object is undefined.
        if (!value[i].is_object() || !value[i].contains("color") || !value[i].contains("time"))
          ctx.Fail("a colour key is {\"color\": …, \"time\": …}");
        LoadValue(value[i]["color"], key.color, ctx);
        LoadValue(value[i]["time"], key.time, ctx);
        colors.push_back(key);
      }
    } else if (name == "alphaKeys") {
      if (!value.is_array()) ctx.Fail("expected a list");
      for (size_t i = 0; i < value.size(); ++i) {
        PathScope item(ctx, "[" + std::to_string(i) + "]");
        GradientAlphaKey key;
        if (!value[i].is_object() || !value[i].contains("alpha") || !value[i].contains("time"))
          ctx.Fail("an alpha key is {\"alpha\": …, \"time\": …}");
        LoadValue(value[i]["alpha"], key.alpha, ctx);
        LoadValue(value[i]["time"], key.time, ctx);
        alphas.push_back(key);
      }
    } else if (name == "mode") {
      // A value that is not text simply compares unequal to both names and ends in the failure
      // below.
      if (value == "Blend")
        g.mode = GradientMode::Blend;
      else if (value == "Fixed")
        g.mode = GradientMode::Fixed;
      else
        ctx.Fail("mode is \"Blend\" or \"Fixed\"");
    } else {
      ctx.Fail("unknown gradient field \"" + name + "\"");
    }
  }
  // Both lists are handed over together after the loop, so the order of the names in the content
  // does not matter. A list that was left out is passed as empty.
  g.SetKeys(colors, alphas);
}

}  // namespace engine
