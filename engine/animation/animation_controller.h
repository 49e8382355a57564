#pragma once
// The animation controller: plays an AnimationGraph on the transforms below its object.
// Parameters are set by name or by id (StringToHash of the name, which code computes once);
// a trigger stays set until a transition that tests it fires, which clears it. Each layer is
// in one state (or cross-fading between two); layers above the first override the channels
// they animate, mixed in by their weight. It advances in the frame's tween step, after Update
// and tasks, so parameters set in Update show in the same frame.
//
// Unknown parameter names or ids are reported with a warning and ignored.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_graph.h"
#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/math/vector4.h"

namespace engine {

class AnimationController : public Behaviour {
  ENGINE_TYPE(AnimationController, Behaviour)
 public:
  static void Describe(TypeBuilder<AnimationController>& t);

  Ref<AnimationGraph> graph;  // authored
  float speed = 1;            // authored; scales every state

  static int StringToHash(std::string_view name);  // 32-bit FNV-1a of the name

  void SetFloat(std::string_view name, float value) { Set(Find(name), value); }
  void SetFloat(int id, float value) { Set(FindId(id), value); }
  float GetFloat(std::string_view name) const { return Get(Find(name)); }
  float GetFloat(int id) const { return Get(FindId(id)); }
  void SetInt(std::string_view name, int value) { Set(Find(name), static_cast<float>(value)); }
  void SetInt(int id, int value) { Set(FindId(id), static_cast<float>(value)); }
  int GetInt(std::string_view name) const { return static_cast<int>(Get(Find(name))); }
  void SetBool(std::string_view name, bool value) { Set(Find(name), value ? 1.0f : 0.0f); }
  void SetBool(int id, bool value) { Set(FindId(id), value ? 1.0f : 0.0f); }
  bool GetBool(std::string_view name) const { return Get(Find(name)) != 0; }
  bool GetBool(int id) const { return Get(FindId(id)) != 0; }
  void SetTrigger(std::string_view name) { Set(Find(name), 1); }
  void SetTrigger(int id) { Set(FindId(id), 1); }
  void ResetTrigger(std::string_view name) { Set(Find(name), 0); }
  void ResetTrigger(int id) { Set(FindId(id), 0); }
  void SetTriggerByName(std::string name) { SetTrigger(name); }  // for authored events

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;
  std::string CurrentStateName(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  float NormalizedTime(int layer = 0) const;         // of the current state; grows past 1 on loops
  void Play(std::string_view state, int layer = 0);  // switches at once, from its start

  // One step of `seconds` (done by the animation system once per frame).
  void Advance(float seconds);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  struct Channel {
    Ref<Transform> target;
    AnimatedProperty property;
    Vector4 rest;
  };
  struct LayerState {
    int current = -1, previous = -1;
    float time = 0, previousTime = 0;
    float fade = 0, fadeDuration = 0;
    float weight = 1;
  };
  void Bind();
  int Find(std::string_view name) const;
  int FindId(int id) const;
  void Set(int parameter, float value);
  float Get(int parameter) const;
  bool ConditionsHold(const AnimationTransition& t) const;
  void CheckTransitions(int layer);
  float StateSpeed(const AnimationState& s) const;
  void AccumulateState(int layer, int state, float time, float weight);
  void AccumulateClip(int layer, int state, int clip, const AnimationClip& c, float time,
                      float weight);

  std::vector<float> values_;
  std::vector<int> ids_;
  std::vector<LayerState> layers_;
  std::vector<Channel> channels_;
  // Per layer, per state, per clip (0: the state's clip, 1…: its blend clips), per track.
  std::vector<std::vector<std::vector<std::vector<int>>>> trackChannels_;
  std::vector<Vector4> pose_, accumulated_;
  std::vector<float> accumulatedWeight_;
  bool bound_ = false;
};

// Steps every live controller of a world in the frame's tween step.
class AnimationSystem : public WorldSystem {
 public:
  static AnimationSystem& Of(World& world);
  void Add(AnimationController& c);
  void OnTweens(float frameTime) override;

 private:
  std::vector<Ref<AnimationController>> controllers_;
};

// Makes the animation library's types known by name to content files.
void RegisterAnimationTypes();

}  // namespace engine
