/*
 * Chooses which virtual camera to show and writes its state, blended during a change, to the
 * object's transform and Camera. Step updates the live virtual cameras, compares the best one with
 * live_, starts a blend if it differs and hands a single state to Show. Show records that state in
 * output_, from which the next blend starts, so whatever is displayed has to pass through it.
 */
#include "engine/camera/camera_driver.h"

#include "engine/camera/camera.h"
#include "engine/camera/impulse.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/math_util.h"

namespace engine {

void CameraBlend::Describe(StructBuilder<CameraBlend>& s) {
  s.Field("style", &CameraBlend::style).Field("duration", &CameraBlend::duration);
}
void CameraBlendRule::Describe(StructBuilder<CameraBlendRule>& s) {
  s.Field("from", &CameraBlendRule::from)
      .Field("to", &CameraBlendRule::to)
      .Field("blend", &CameraBlendRule::blend);
}
void CameraDriver::Describe(TypeBuilder<CameraDriver>& t) {
  t.Field("defaultBlend", &CameraDriver::defaultBlend).Field("blends", &CameraDriver::blends);
}

CameraDriver* CameraDriver::First() {
  World* w = World::Current();
  if (!w) return nullptr;
  for (CameraDriver* d : w->FindAll<CameraDriver>())
    if (d->IsLive()) return d;
  return nullptr;
}

CameraDriver* CameraDriver::Showing(const VirtualCamera&) {
  return First();
}

void CameraDriver::LateUpdate() {
  Step(Time::FrameTime());
}

// Shows the live camera's state as last updated; no time passes and no other camera is chosen.
void CameraDriver::DropBlend() {
  blending_ = false;
  if (VirtualCamera* c = live_.Get()) Show(c->state());
}

CameraBlend CameraDriver::BlendFor(const VirtualCamera* from, const VirtualCamera& to) const {
  // With no previous camera the name is empty, so only rules whose `from` is empty can match.
  const std::string& fromName = from ? from->sceneObject().name() : std::string();
  for (const CameraBlendRule& r : blends)
    if ((r.from.empty() || r.from == fromName) && (r.to.empty() || r.to == to.sceneObject().name()))
      return r.blend;
  return defaultBlend;
}

void CameraDriver::Step(float dt) {
  World* w = World::Current();
  if (!w) return;
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : w->FindAll<VirtualCamera>()) {
    if (!c->IsLive()) continue;
    // Cameras that are not shown are updated too, so the winner's state is already current when a
    // blend towards it begins.
    c->UpdateState(dt);
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  if (best != live_.Get()) {
    VirtualCamera* previous = live_.Get();
    live_ = best;
    if (best) {
      CameraBlend b = BlendFor(previous, *best);
      // shown_ is false until the first Show, so the first camera appears at once rather than
      // blending from a default state. It stays true while no camera is live, so a later one
      // blends from the last output.
      if (shown_ && b.style != BlendStyle::Cut && b.duration > 0) {
        blendFrom_ = output_;  // from what is on screen, even in the middle of another blend
        blend_ = b;
        blendTime_ = 0;
        blending_ = true;
      } else {
        blending_ = false;
      }
    } else {
      blending_ = false;
    }
  }
  VirtualCamera* c = live_.Get();
  if (!c) return;  // nothing live: the camera stays where it was
  if (blending_) {
    blendTime_ += dt;
    float t = math::Clamp01(blendTime_ / blend_.duration);
    float e = t;
    switch (blend_.style) {
      case BlendStyle::EaseInOut:
        // At t = 0.25 this gives about 0.16, against 0.06 for EaseIn and 0.44 for EaseOut.
        e = t * t * (3 - 2 * t);
        break;
      case BlendStyle::EaseIn:
        e = t * t;
        break;
      case BlendStyle::EaseOut:
        e = t * (2 - t);
        break;
      default:
        break;
    }
    if (t >= 1) blending_ = false;
    // The start is frozen but the target is the live camera's current state, so the blend follows
    // a moving camera and ends without a jump.
    Show(blending_ ? CameraState::Blend(blendFrom_, c->state(), e) : c->state());
  } else {
    Show(c->state());
  }
}

void CameraDriver::Show(const CameraState& s) {
  output_ = s;
  shown_ = true;
  Vector3 position = s.position;
  // The shake goes into the transform and not into output_, otherwise a blend begun mid-shake
  // would keep it. The offset is sampled before the move, at the position left by the previous
  // frame.
  if (auto* listener = GetComponent<ImpulseListener>()) position = position + listener->Offset();
  transform().SetPositionAndRotation(position, s.rotation);
  if (auto* camera = GetComponent<Camera>()) {
    camera->fieldOfView = s.lens.fieldOfView;
    camera->orthographicSize = s.lens.orthographicSize;
    camera->nearClip = s.lens.nearClip;
    camera->farClip = s.lens.farClip;
  }
}

}  // namespace engine
