#include "engine/core/reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {
uint32_t g_typeCount = 0;  // descriptions are made on the main thread, at start-up or first use
}  // namespace

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, std::string declaredIn)
    : name_(std::move(name)), base_(base), declaredIn_(std::move(declaredIn)), id_(++g_typeCount) {
  if (base) lineage_ = base->lineage_;
  lineage_.push_back(id_);
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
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
  if (it->second == &type) return;
  throw RegistrationError("type name \"" + type.name() + "\" is taken twice: by the type declared in " +
                          it->second->declaredIn() + " and by the one declared in " + type.declaredIn() +
                          "; register one of them under a namespaced name (ENGINE_TYPE_NAMED)");
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const { return ordered_; }

std::string JsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a number";
    default: return "an unreadable value";
  }
}

namespace {
std::string NumberText(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return buffer;
}
}  // namespace

std::string RangeProblem(double value, double min, double max) {
  return "the value " + NumberText(value) + " is outside the valid range " + NumberText(min) + " to " + NumberText(max);
}

float LoadFloatNumber(const Json& j, LoadContext& ctx) {
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    ctx.Fail("the number " + j.dump() + " is too large for this field (at most about 3.4e38)");
  return static_cast<float>(d);
}

void LoadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    std::string want = minCount == maxCount ? std::to_string(minCount)
                                            : std::to_string(minCount) + " to " + std::to_string(maxCount);
    ctx.Fail("expected a list of " + want + " numbers, got " +
             (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonKind(j)));
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("item " + std::to_string(i) + " is " + JsonKind(j[i]) + ", not a number");
    PathScope item(ctx, "[" + std::to_string(i) + "]");
    out[i] = LoadFloatNumber(j[i], ctx);
  }
}

void FieldCodec<Vector3>::Load(const Json& j, Vector3& v, LoadContext& ctx) {
  float f[3];
  LoadFloats(j, f, 3, 3, ctx);
  v = {f[0], f[1], f[2]};
}

void FieldCodec<Quaternion>::Load(const Json& j, Quaternion& q, LoadContext& ctx) {
  float f[4];
  LoadFloats(j, f, 3, 4, ctx);
  if (j.size() == 3) {
    q = Quaternion::Euler(f[0], f[1], f[2]);
  } else {
    q = Quaternion{f[0], f[1], f[2], f[3]};
  }
}

void FieldCodec<Color>::Load(const Json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    auto parsed = Color::FromHex(j.get<std::string>());
    if (!parsed) ctx.Fail("\"" + j.get<std::string>() + "\" is not a colour (#rrggbb or #rrggbbaa)");
    c = *parsed;
    return;
  }
  float f[4] = {0, 0, 0, 1};
  LoadFloats(j, f, 3, 4, ctx);
  c = Color{f[0], f[1], f[2], f[3]};
}

void FieldCodec<Curve>::Load(const Json& j, Curve& c, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of keys, got " + JsonKind(j));
  std::vector<Keyframe> keys;
  std::vector<bool> smooth;
  for (size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, "[" + std::to_string(i) + "]");
    const Json& k = j[i];
    Keyframe key;
    if (k.is_array()) {
      float f[4] = {0, 0, 0, 0};
      LoadFloats(k, f, 2, 4, ctx);
      if (k.size() == 3) ctx.Fail("a key is [time, value] or [time, value, inTangent, outTangent]");
      key = {f[0], f[1], f[2], f[3]};
      smooth.push_back(k.size() == 2);
    } else if (k.is_object()) {
      bool hasTangent = false;
      for (auto& [name, value] : k.items()) {
        PathScope field(ctx, name);
        if (name == "time") LoadValue(value, key.time, ctx);
        else if (name == "value") LoadValue(value, key.value, ctx);
        else if (name == "inTangent") LoadValue(value, key.inTangent, ctx), hasTangent = true;
        else if (name == "outTangent") LoadValue(value, key.outTangent, ctx), hasTangent = true;
        else ctx.Fail("unknown key field \"" + name + "\"");
      }
      smooth.push_back(!hasTangent);
    } else {
      ctx.Fail("a key is a list or an object, not " + JsonKind(k));
    }
    keys.push_back(key);
  }
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].time < keys[i - 1].time) ctx.Fail("keys must be in time order (key " + std::to_string(i) + ")");
  c = Curve(keys);
  for (size_t i = 0; i < keys.size(); ++i)
    if (smooth[i]) c.SmoothTangents(static_cast<int>(i), 0);
}

void FieldCodec<Gradient>::Load(const Json& j, Gradient& g, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a gradient object, got " + JsonKind(j));
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  g.mode = GradientMode::Blend;
  for (auto& [name, value] : j.items()) {
    PathScope field(ctx, name);
    if (name == "colorKeys") {
      if (!value.is_array()) ctx.Fail("expected a list");
      for (size_t i = 0; i < value.size(); ++i) {
        PathScope item(ctx, "[" + std::to_string(i) + "]");
        GradientColorKey key;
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
      if (value == "Blend") g.mode = GradientMode::Blend;
      else if (value == "Fixed") g.mode = GradientMode::Fixed;
      else ctx.Fail("mode is \"Blend\" or \"Fixed\"");
    } else {
      ctx.Fail("unknown gradient field \"" + name + "\"");
    }
  }
  g.SetKeys(colors, alphas);
}

}  // namespace engine
