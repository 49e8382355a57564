#pragma once
// The camera driver: sits on the real camera and shows the live virtual camera with the
// highest priority (the one activated last among equals). When that changes it blends from
// what it showed to the new camera, by the rule for that pair of camera names (the first
// matching entry of `blends`, where an empty name matches any camera) or else the default
// blend; a blend of style Cut or duration 0 switches at once. It works in LateUpdate, after the
// frame's movement and tweens, and adds the shake of an ImpulseListener on its object.

#include <string>
#include <utility>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/behaviour.h"

namespace engine {

enum class BlendStyle { Cut, Linear, EaseInOut, EaseIn, EaseOut };

template <>
struct EnumNames<BlendStyle> {
  static constexpr std::pair<const char*, BlendStyle> entries[] = {
      {"Cut", BlendStyle::Cut},
      {"Linear", BlendStyle::Linear},
      {"EaseInOut", BlendStyle::EaseInOut},
      {"EaseIn", BlendStyle::EaseIn},
      {"EaseOut", BlendStyle::EaseOut}};
};

struct CameraBlend {
  BlendStyle style = BlendStyle::EaseInOut;
  float duration = 2;  // seconds
  static void Describe(StructBuilder<CameraBlend>& s);
};

struct CameraBlendRule {
  std::string from, to;  // virtual camera object names; empty: any
  CameraBlend blend;
  static void Describe(StructBuilder<CameraBlendRule>& s);
};

class CameraDriver : public Behaviour {
  ENGINE_TYPE(CameraDriver, Behaviour)
 public:
  static void Describe(TypeBuilder<CameraDriver>& t);

  // Authored.
  CameraBlend defaultBlend;
  std::vector<CameraBlendRule> blends;

  VirtualCamera* LiveCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  const CameraState& output() const { return output_; }

  // Takes this frame's step now (with no time passing), so a change shows at once.
  void UpdateNow() { Step(0); }
  // Ends a blend in progress: the live camera is shown fully from now on.
  void DropBlend();

  // The first live driver in hierarchy order.
  static CameraDriver* First();
  // The driver that would show `camera` (every driver shows every virtual camera).
  static CameraDriver* Showing(const VirtualCamera& camera);

  void LateUpdate() override;

 private:
  void Step(float dt);
  CameraBlend BlendFor(const VirtualCamera* from, const VirtualCamera& to) const;
  void Show(const CameraState& s);

  Ref<VirtualCamera> live_;
  CameraState output_;
  CameraState blendFrom_;
  CameraBlend blend_;
  float blendTime_ = 0;
  bool blending_ = false;
  bool shown_ = false;
};

}  // namespace engine
