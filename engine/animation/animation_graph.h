#pragma once
// What an animation controller plays, authored in content as a data asset:
// parameters, layers with weights, states with keyframed clips over child transforms (or a
// blend of clips along a float parameter), and transitions on parameter conditions.
//
//   { "asset": "AnimationGraph",
//     "parameters": [{"name": "Open", "type": "Trigger"}],
//     "layers": [{"name": "Base", "defaultState": "Closed",
//       "states": [{"name": "Closed", "clip": {"length": 1, "tracks": []}},
//                  {"name": "Opened", "clip": {"length": 0.5, "loop": false, "tracks": [
//                    {"path": "Lid", "property": "Rotation", "x": [[0, 0], [0.5, -110]]}]}}],
//       "transitions": [{"from": "Closed", "to": "Opened", "duration": 0.1,
//                        "conditions": [{"parameter": "Open", "mode": "If"}]}]}] }
//
// Track paths name a descendant of the controller's object ("Body/Arm"; empty: the object
// itself). Rotations are Euler angles in degrees. A curve left empty leaves that axis at its
// rest value.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/curve.h"

namespace engine {

enum class AnimatedProperty { Position, Rotation, Scale };
enum class ParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

template <>
struct EnumNames<AnimatedProperty> {
  static constexpr std::pair<const char*, AnimatedProperty> entries[] = {
      {"Position", AnimatedProperty::Position},
      {"Rotation", AnimatedProperty::Rotation},
      {"Scale", AnimatedProperty::Scale}};
};
template <>
struct EnumNames<ParameterType> {
  static constexpr std::pair<const char*, ParameterType> entries[] = {
      {"Float", ParameterType::Float},
      {"Int", ParameterType::Int},
      {"Bool", ParameterType::Bool},
      {"Trigger", ParameterType::Trigger}};
};
template <>
struct EnumNames<ConditionMode> {
  static constexpr std::pair<const char*, ConditionMode> entries[] = {
      {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
      {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
      {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
};

struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  Curve x, y, z;
  static void Describe(StructBuilder<AnimationTrack>& s);
};

struct AnimationClip {
  float length = 1;  // seconds
  bool loop = true;
  std::vector<AnimationTrack> tracks;
  static void Describe(StructBuilder<AnimationClip>& s);
};

struct BlendClip {
  float threshold = 0;  // the blend parameter's value at which this clip plays alone
  AnimationClip clip;
  static void Describe(StructBuilder<BlendClip>& s);
};

struct AnimationParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0;  // bools and triggers: 0 false, otherwise true
  static void Describe(StructBuilder<AnimationParameter>& s);
};

struct TransitionCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;  // If/IfNot for bools and triggers
  float threshold = 0;
  static void Describe(StructBuilder<TransitionCondition>& s);
};

struct AnimationTransition {
  std::string from;  // a state's name; empty or "Any": from every other state
  std::string to;
  std::vector<TransitionCondition> conditions;
  float duration = 0.1f;     // cross-fade, seconds
  bool hasExitTime = false;  // waits until the state has played `exitTime` of its length
  float exitTime = 1;
  static void Describe(StructBuilder<AnimationTransition>& s);
};

struct AnimationState {
  std::string name;
  AnimationClip clip;
  std::string blendParameter;         // with blendClips: a 1-D blend along this float parameter
  std::vector<BlendClip> blendClips;  // in rising threshold order
  float speed = 1;
  std::string speedParameter;  // optional float parameter multiplying the speed
  static void Describe(StructBuilder<AnimationState>& s);
};

struct AnimationLayer {
  std::string name;
  float weight = 1;          // layer 0 always counts fully
  std::string defaultState;  // empty: the first state
  std::vector<AnimationState> states;
  std::vector<AnimationTransition> transitions;
  static void Describe(StructBuilder<AnimationLayer>& s);
};

class AnimationGraph : public Asset {
  ENGINE_TYPE(AnimationGraph, Asset)
 public:
  static void Describe(TypeBuilder<AnimationGraph>& t);
  std::vector<AnimationParameter> parameters;
  std::vector<AnimationLayer> layers;
};

}  // namespace engine
