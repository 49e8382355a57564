// The values a tween writes: the start taken when its delay is over, then, at each step, the
// eased progress turned into its kind's value (a float, a vector, a move, a turn, a punch, a
// shake or a jump) and written to its target.
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/math/math_util.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

Vector4 V4(Vector3 v) {
  return {v.x, v.y, v.z, 0};
}
Vector3 V3(Vector4 v) {
  return {v.x, v.y, v.z};
}
Vector4 Q4(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
Quaternion Q(Vector4 v) {
  return {v.x, v.y, v.z, v.w};
}
Vector4 Lerp4(Vector4 a, Vector4 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
          a.w + (b.w - a.w) * t};
}
Vector4 Snap4(Vector4 v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

bool IsTransformKind(TweenKind k) {
  return k >= TweenKind::Move && k <= TweenKind::LocalJump;
}
bool IsShakeKind(TweenKind k) {
  return k >= TweenKind::ShakePosition && k <= TweenKind::ShakeScale;
}

Transform& TargetTransform(const TweenRecord& r) {
  return *static_cast<Transform*>(Object::Resolve(r.target));
}

// ---- the start ----

// The value a tween (not a rotation) starts from: the given start, its getter's, or the
// target's current one.
Vector4 CurrentValue(const TweenRecord& r, const TweenExtras& ex, Transform* t) {
  switch (r.kind) {
    case TweenKind::Float:
    case TweenKind::Int: {
      Vector4 current;
      if (r.flags & f::HasFrom)
        current.x = r.start.x;
      else if (r.value)
        current.x = *r.value;
      else
        current.x = ex.getFloat ? ex.getFloat() : 0.0f;
      return current;
    }
    case TweenKind::Vector:
      return (r.flags & f::HasFrom) ? r.start : (ex.getVector ? ex.getVector() : Vector4{});
    case TweenKind::Move:
    case TweenKind::Jump:
      return V4(t->position());
    case TweenKind::LocalMove:
    case TweenKind::LocalJump:
    case TweenKind::PunchPosition:
    case TweenKind::ShakePosition:
      return V4(t->localPosition());
    case TweenKind::Scale:
    case TweenKind::PunchScale:
    case TweenKind::ShakeScale:
      return V4(t->localScale());
    case TweenKind::PunchRotation:
    case TweenKind::ShakeRotation:
      return Q4(t->localRotation());
    default:
      return {};
  }
}

// A turn's path from the rotation `q` it finds: the short way between two rotations, or (for a
// relative turn, or one beyond a half circle) through the Euler angles.
void StartRotation(TweenRecord& r, Quaternion q) {
  r.start = Q4(q);
  bool relative = r.flags & f::Relative;
  if (r.rotationMode == RotationMode::Shortest && !relative) {
    Vector4 target = Q4(Quaternion::Euler(V3(r.input)));
    r.from = (r.flags & f::From) ? target : r.start;
    r.to = (r.flags & f::From) ? r.start : target;
  } else if (r.rotationMode == RotationMode::Shortest ||
             r.rotationMode == RotationMode::Beyond360) {
    r.flags |= f::EulerPath;
    Vector4 e = V4(q.EulerAngles());
    Vector4 target = relative ? e + r.input : r.input;
    r.from = (r.flags & f::From) ? target : e;
    r.to = (r.flags & f::From) ? e : target;
  }
}

// ---- each kind's value; `amount` is the eased progress plus the loops done (incremental) ----

float Eased(const TweenRecord& r, const TweenExtras& ex, float u) {
  if (r.ease == Ease::Custom) return ex.curve.Evaluate(u);
  if (r.ease == Ease::Linear) return u;
  return EaseValue(r.ease, u, r.easeParam, r.easePeriod);
}

void SetFloat(const TweenRecord& r, const FloatSetter& set, float amount) {
  float v = r.from.x + (r.to.x - r.from.x) * amount;
  if (r.flags & f::Snap) v = std::round(v);
  if (r.value)
    *r.value = v;
  else
    set(v);
}

void SetInt(const TweenRecord& r, const TweenExtras& ex, float amount) {
  float v = r.from.x + (r.to.x - r.from.x) * amount;
  ex.setInt(math::RoundToInt(v));
}

void SetVector(const TweenRecord& r, const TweenExtras& ex, float amount) {
  Vector4 v = r.from + (r.to - r.from) * amount;
  ex.setVector((r.flags & f::Snap) ? Snap4(v) : v);
}

void ApplyMove(const TweenRecord& r, Transform& t, float amount) {
  Vector4 v = r.from + (r.to - r.from) * amount;
  if (r.flags & f::Snap) v = Snap4(v);
  if (r.kind == TweenKind::Move)
    t.SetPosition(V3(v));
  else if (r.kind == TweenKind::LocalMove)
    t.SetLocalPosition(V3(v));
  else
    t.SetLocalScale(V3(v));
}

void ApplyRotation(const TweenRecord& r, Transform& t, float e, float increments) {
  Quaternion q;
  if (r.flags & f::EulerPath) {
    q = Quaternion::Euler(V3(r.from + (r.to - r.from) * (e + increments)));
  } else if (r.rotationMode == RotationMode::Shortest) {
    q = Quaternion::SlerpUnclamped(Q(r.from), Q(r.to), e);
  } else {
    float amount = (r.flags & f::From) ? 1 - e : e;
    Quaternion add = Quaternion::Euler(V3(r.input) * (amount + increments));
    q = r.rotationMode == RotationMode::AddWorld ? add * Q(r.start) : Q(r.start) * add;
  }
  if (r.kind == TweenKind::Rotate)
    t.SetRotation(q);
  else
    t.SetLocalRotation(q);
}

// A punch or shake's `offset` from the start, written where its kind says.
void ApplyOffset(const TweenRecord& r, Transform& t, Vector3 offset) {
  switch (r.kind) {
    case TweenKind::PunchPosition:
    case TweenKind::ShakePosition:
      t.SetLocalPosition(V3(r.start) + offset);
      return;
    case TweenKind::PunchScale:
    case TweenKind::ShakeScale:
      t.SetLocalScale(V3(r.start) + offset);
      return;
    default:
      t.SetLocalRotation(Q(r.start) * Quaternion::Euler(offset));
      return;
  }
}

// The punch's swing at progress u: `swings` half waves of falling height, the ones against the
// kick scaled by the elasticity; 0 at both ends.
float PunchWave(float u, int swings, float elasticity) {
  if (u <= 0 || u >= 1) return 0;
  int n = swings < 1 ? 1 : swings;
  float phase = u * static_cast<float>(n);
  int k = static_cast<int>(phase);
  float height = 1 - static_cast<float>(k) / static_cast<float>(n);
  if (k % 2 == 1) height *= -math::Clamp01(elasticity);
  return height * std::sin(math::PI * (phase - static_cast<float>(k)));
}

// The shake's offset at progress u: it heads for a new random direction `vibrato` times a
// second, each about opposite to the last, fading out when asked; none once it is over.
Vector3 ShakeOffset(const TweenRecord& r, TweenExtras& ex, float u) {
  if (u >= 1) return {};
  float segments = std::fmax(1.0f, std::round(static_cast<float>(r.count) * r.duration));
  float phase = u * segments;
  if (phase >= ex.shakeNext) {  // a new direction: about opposite to the last one
    ex.shakeOffset = ex.shakeTarget;
    Vector3 last = V3(ex.shakeTarget);
    Vector3 dir = last.Magnitude() > 1e-6f ? -last.Normalized() : Random::OnUnitSphere();
    float angle = Random::Range(-r.param, r.param);
    dir = Quaternion::AngleAxis(angle, Random::OnUnitSphere()) * dir;
    float fade = (r.flags & f::FadeOut) ? 1 - std::floor(phase + 1) / (segments + 1) : 1;
    ex.shakeTarget = V4(Vector3::Scale(dir, V3(r.input)) * fade);
    ex.shakeNext = std::floor(phase) + 1;
  }
  float within = phase - (ex.shakeNext - 1);
  return V3(Lerp4(ex.shakeOffset, ex.shakeTarget, math::Clamp01(within)));
}

void ApplyJump(const TweenRecord& r, Transform& t, float e, float u) {
  Vector3 ground = V3(r.from + (r.to - r.from) * e);
  float hop =
      r.param * std::fabs(std::sin(math::PI * static_cast<float>(r.count < 1 ? 1 : r.count) * u));
  Vector3 p = ground + Vector3{0, u >= 1 ? 0 : hop, 0};
  if (r.kind == TweenKind::Jump)
    t.SetPosition(p);
  else
    t.SetLocalPosition(p);
}

}  // namespace

void TweenEngine::Startup(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  TweenExtras& ex = ExtrasAt(index);
  r.flags |= f::Started;
  if (r.kind == TweenKind::Call || r.kind == TweenKind::Sequence) return;
  Transform* t = IsTransformKind(r.kind) ? &TargetTransform(r) : nullptr;
  if (r.kind == TweenKind::Rotate || r.kind == TweenKind::LocalRotate) {
    StartRotation(r, r.kind == TweenKind::Rotate ? t->rotation() : t->localRotation());
    return;
  }
  const Vector4 current = CurrentValue(r, ex, t);
  r.start = current;
  if (r.kind == TweenKind::Jump || r.kind == TweenKind::LocalJump) {  // the end is fixed now
    r.from = current;
    r.to = (r.flags & f::Relative) ? current + r.input : r.input;
    return;
  }
  Vector4 given = (r.flags & f::Relative) ? current + r.input : r.input;
  r.from = (r.flags & f::From) ? given : current;
  r.to = (r.flags & f::From) ? current : given;
  if (IsShakeKind(r.kind)) {
    ex.shakeOffset = {};
    ex.shakeTarget = {};
    ex.shakeNext = 0;
  }
}

void TweenEngine::Apply(uint32_t index, float u, int loop) {
  const TweenRecord& r = RecordAt(index);
  const float e = Eased(r, ExtrasAt(index), u);
  const float increments = r.loopKind == LoopKind::Incremental ? static_cast<float>(loop) : 0.0f;
  switch (r.kind) {
    case TweenKind::Float:
      SetFloat(r, FloatSetterAt(index), e + increments);
      return;
    case TweenKind::Int:
      SetInt(r, ExtrasAt(index), e + increments);
      return;
    case TweenKind::Vector:
      SetVector(r, ExtrasAt(index), e + increments);
      return;
    case TweenKind::Move:
    case TweenKind::LocalMove:
    case TweenKind::Scale:
      ApplyMove(r, TargetTransform(r), e + increments);
      return;
    case TweenKind::Rotate:
    case TweenKind::LocalRotate:
      ApplyRotation(r, TargetTransform(r), e, increments);
      return;
    case TweenKind::PunchPosition:
    case TweenKind::PunchScale:
    case TweenKind::PunchRotation:
      ApplyOffset(r, TargetTransform(r), V3(r.input) * PunchWave(u, r.count, r.param));
      return;
    case TweenKind::ShakePosition:
    case TweenKind::ShakeScale:
    case TweenKind::ShakeRotation:
      ApplyOffset(r, TargetTransform(r), ShakeOffset(r, ExtrasAt(index), u));
      return;
    case TweenKind::Jump:
    case TweenKind::LocalJump:
      ApplyJump(r, TargetTransform(r), e, u);
      return;
    case TweenKind::Call:
    case TweenKind::Sequence:
      return;
  }
}

}  // namespace engine
