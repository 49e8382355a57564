/*
 * Binds each field of the animation graph's structs to the name it is described under. A graph
 * holds parameters and layers, a layer its states and transitions, a state its clips, and a clip
 * its tracks. States and parameters refer to each other by name, so a rename has to reach every
 * string that uses it.
 */
#include "engine/animation/animation_graph.h"

namespace engine {

// An empty path means the controller's own object; an axis without keys stays at rest.
void AnimationTrack::Describe(StructBuilder<AnimationTrack>& s) {
  s.Field("path", &AnimationTrack::path)
      .Field("property", &AnimationTrack::property)
      .Field("x", &AnimationTrack::x)
      .Field("y", &AnimationTrack::y)
      .Field("z", &AnimationTrack::z);
}
void AnimationClip::Describe(StructBuilder<AnimationClip>& s) {
  s.Field("length", &AnimationClip::length)
      .Field("loop", &AnimationClip::loop)
      .Field("tracks", &AnimationClip::tracks);
}
// The controller expects a state's blend clips in order of rising threshold.
void BlendClip::Describe(StructBuilder<BlendClip>& s) {
  s.Field("threshold", &BlendClip::threshold).Field("clip", &BlendClip::clip);
}
void AnimationParameter::Describe(StructBuilder<AnimationParameter>& s) {
  s.Field("name", &AnimationParameter::name)
      .Field("type", &AnimationParameter::type)
      .Field("defaultValue", &AnimationParameter::defaultValue);
}
void TransitionCondition::Describe(StructBuilder<TransitionCondition>& s) {
  s.Field("parameter", &TransitionCondition::parameter)
      .Field("mode", &TransitionCondition::mode)
      .Field("threshold", &TransitionCondition::threshold);
}
// An empty "from", or "Any", lets the transition start from any state but its target.
void AnimationTransition::Describe(StructBuilder<AnimationTransition>& s) {
  s.Field("from", &AnimationTransition::from)
      .Field("to", &AnimationTransition::to)
      .Field("conditions", &AnimationTransition::conditions)
      .Field("duration", &AnimationTransition::duration)
      .Field("hasExitTime", &AnimationTransition::hasExitTime)
      .Field("exitTime", &AnimationTransition::exitTime);
}
// Once blendClips is filled, clip supplies only the length that paces them.
void AnimationState::Describe(StructBuilder<AnimationState>& s) {
  s.Field("name", &AnimationState::name)
      .Field("clip", &AnimationState::clip)
      .Field("blendParameter", &AnimationState::blendParameter)
      .Field("blendClips", &AnimationState::blendClips)
      .Field("speed", &AnimationState::speed)
      .Field("speedParameter", &AnimationState::speedParameter);
}
void AnimationLayer::Describe(StructBuilder<AnimationLayer>& s) {
  s.Field("name", &AnimationLayer::name)
      .Field("weight", &AnimationLayer::weight)
      .Field("defaultState", &AnimationLayer::defaultState)
      .Field("states", &AnimationLayer::states)
      .Field("transitions", &AnimationLayer::transitions);
}
void AnimationGraph::Describe(TypeBuilder<AnimationGraph>& t) {
  t.Field("parameters", &AnimationGraph::parameters).Field("layers", &AnimationGraph::layers);
}

}  // namespace engine
