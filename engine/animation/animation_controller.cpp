/*
 * Turns the states of an AnimationGraph into local positions, scales and rotations on transforms.
 * Bind gives each distinct pair of transform and property one channel and maps the clips' tracks
 * to these channels, and the later steps rely on that mapping. In each step Advance starts from
 * the rest pose, then takes the layers in order: it fires at most one transition, moves the state
 * times on, sums the weighted clips and mixes the result over the layers below. The transforms are
 * written once, at the end. AnimationSystem holds the controllers of a world and drives Advance
 * from its tween step.
 */
#include "engine/animation/animation_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {

Vector4 Q4(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
Quaternion Q(Vector4 v) {
  return {v.x, v.y, v.z, v.w};
}
// Packs a property into a Vector4 so that all channels blend through the same arrays; w stays 0
// and unused for position and scale.
Vector4 Read(const Transform& t, AnimatedProperty p) {
  switch (p) {
    case AnimatedProperty::Position: {
      Vector3 v = t.localPosition();
      return {v.x, v.y, v.z, 0};
    }
    case AnimatedProperty::Scale: {
      Vector3 v = t.localScale();
      return {v.x, v.y, v.z, 0};
    }
    case AnimatedProperty::Rotation:
      return Q4(t.localRotation());
  }
  return {};
}
// An axis without keys keeps its rest value, so a track may animate y alone and leave x and z as
// they were.
float Axis(const Curve& c, float time, float rest) {
  return c.Length() > 0 ? c.Evaluate(time) : rest;
}

}  // namespace

void AnimationController::Describe(TypeBuilder<AnimationController>& t) {
  t.Field("graph", &AnimationController::graph)
      .Field("speed", &AnimationController::speed)
      .Action("SetTrigger", &AnimationController::SetTriggerByName);
}

int AnimationController::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // The cast to uint8_t matters where char is signed: a byte above 127 would otherwise be
  // sign-extended and give another hash. The product wraps modulo 2^32.
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  // A hash with its top bit set becomes a negative int, so a negative id is as valid as a positive
  // one.
  return static_cast<int>(h);
}

void AnimationController::OnCreate() {
  Bind();
}
// Enabling again is harmless, as Add ignores a controller it already holds.
void AnimationController::OnEnable() {
  AnimationSystem::Of(World::Get()).Add(*this);
}

// Rebuilds everything from the graph. The arrays are emptied first, so without a graph there are
// no layers and the getters give their fallback values.
void AnimationController::Bind() {
  bound_ = true;
  AnimationGraph* g = graph.Get();
  values_.clear();
  ids_.clear();
  layers_.clear();
  channels_.clear();
  trackChannels_.clear();
  if (!g) return;
  for (auto& p : g->parameters) {
    // A trigger starts unset whatever its authored default says.
    values_.push_back(p.type == ParameterType::Trigger ? 0 : p.defaultValue);
    ids_.push_back(StringToHash(p.name));
  }
  // Finds or creates the channel of a track. Tracks with the same transform and property share
  // one, across clips, states and layers, which is what lets them blend. A path that finds nothing
  // gives -1, and AccumulateClip skips that track.
  auto channelOf = [&](const AnimationTrack& track) {
    Transform* t = track.path.empty() ? &transform() : nullptr;
    if (!t) {
      SceneObject* o = sceneObject().Find(track.path);
      if (!o) {
        Log::Warning("Animation track path \"" + track.path + "\" finds no object below " +
                     sceneObject().name());
        return -1;
      }
      t = &o->transform();
    }
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].target.Get() == t && channels_[i].property == track.property)
        return static_cast<int>(i);
    // The rest value is taken here, before this controller has moved the target; it fills the axes
    // and channels that no curve drives.
    channels_.push_back({t, track.property, Read(*t, track.property)});
    return static_cast<int>(channels_.size() - 1);
  };
  for (auto& layer : g->layers) {
    LayerState ls;
    ls.weight = layer.weight;
    // The first state is the fallback when no state has the default name; a layer without states
    // gets -1 and is skipped in every step.
    ls.current = layer.states.empty() ? -1 : 0;
    for (size_t s = 0; s < layer.states.size(); ++s)
      if (layer.states[s].name == layer.defaultState) ls.current = static_cast<int>(s);
    layers_.push_back(ls);
    auto& perState = trackChannels_.emplace_back();
    for (auto& state : layer.states) {
      auto& perClip = perState.emplace_back();
      // The state's own clip takes slot 0 even when blend clips exist, so blend clip i is always
      // found at i + 1.
      auto& main = perClip.emplace_back();
      for (auto& tr : state.clip.tracks) main.push_back(channelOf(tr));
      for (auto& bc : state.blendClips) {
        auto& list = perClip.emplace_back();
        for (auto& tr : bc.clip.tracks) list.push_back(channelOf(tr));
      }
    }
  }
  pose_.resize(channels_.size());
  accumulated_.resize(channels_.size());
  accumulatedWeight_.resize(channels_.size());
}

// The bound on values_ keeps the index valid when the graph holds more parameters than were bound.
// Set ignores the -1 of a failed search, and Get turns it into 0.
int AnimationController::Find(std::string_view name) const {
  if (AnimationGraph* g = graph.Get())
    for (size_t i = 0; i < g->parameters.size() && i < values_.size(); ++i)
      if (g->parameters[i].name == name) return static_cast<int>(i);
  Log::Warning("Animation parameter \"" + std::string(name) + "\" does not exist on " +
               sceneObject().name());
  return -1;
}

int AnimationController::FindId(int id) const {
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  Log::Warning("Animation parameter with id " + std::to_string(id) + " does not exist on " +
               sceneObject().name());
  return -1;
}

void AnimationController::Set(int p, float value) {
  if (p >= 0) values_[static_cast<size_t>(p)] = value;
}
float AnimationController::Get(int p) const {
  return p >= 0 ? values_[static_cast<size_t>(p)] : 0.0f;
}

void AnimationController::SetLayerWeight(int layer, float weight) {
  if (layer >= 0 && layer < LayerCount())
    layers_[static_cast<size_t>(layer)].weight = weight;
  else
    Log::Warning("Animation layer " + std::to_string(layer) + " does not exist on " +
                 sceneObject().name());
}
float AnimationController::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

// Empty when the layer does not exist or has no states.
std::string AnimationController::CurrentStateName(int layer) const {
  if (layer < 0 || layer >= LayerCount() || layers_[static_cast<size_t>(layer)].current < 0)
    return {};
  return graph->layers[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].current)]
      .name;
}
bool AnimationController::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && layers_[static_cast<size_t>(layer)].previous >= 0;
}
float AnimationController::NormalizedTime(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return 0;
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  if (ls.current < 0) return 0;
  const AnimationState& s =
      graph->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.current)];
  // A 2-second clip at 3 seconds gives 1.5. A clip without length counts as finished, so an exit
  // time up to 1 is met at once.
  return s.clip.length > 0 ? ls.time / s.clip.length : 1;
}

void AnimationController::Play(std::string_view state, int layer) {
  if (layer < 0 || layer >= LayerCount()) return;
  auto& states = graph->layers[static_cast<size_t>(layer)].states;
  for (size_t s = 0; s < states.size(); ++s)
    if (states[s].name == state) {
      LayerState& ls = layers_[static_cast<size_t>(layer)];
      ls.current = static_cast<int>(s);
      // Drops any running fade, so the new pose shows without a blend. Playing the current state
      // again restarts it.
      ls.previous = -1;
      ls.time = 0;
      return;
    }
  Log::Warning("Animation state \"" + std::string(state) + "\" does not exist on " +
               sceneObject().name());
}

// All conditions must hold. An empty list passes, and a condition on an unknown parameter fails.
bool AnimationController::ConditionsHold(const AnimationTransition& t) const {
  AnimationGraph* g = graph.Get();
  for (auto& c : t.conditions) {
    int p = -1;
    for (size_t i = 0; i < g->parameters.size(); ++i)
      if (g->parameters[i].name == c.parameter) p = static_cast<int>(i);
    if (p < 0) return false;
    float v = values_[static_cast<size_t>(p)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // Ints and bools are stored as floats too, so this exact comparison suits whole values
        // rather than computed ones.
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void AnimationController::CheckTransitions(int layer) {
  const AnimationLayer& def = graph->layers[static_cast<size_t>(layer)];
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  if (ls.current < 0) return;
  const std::string& current = def.states[static_cast<size_t>(ls.current)].name;
  // The authored order is the priority: the first transition that passes every test fires, and the
  // rest wait for a later step.
  for (const AnimationTransition& t : def.transitions) {
    bool any = t.from.empty() || t.from == "Any";
    // An "Any" transition is skipped while its target is already current; otherwise it would
    // restart that state in each step in which its conditions hold.
    if (any ? t.to == current : t.from != current) continue;
    if (t.hasExitTime && NormalizedTime(layer) < t.exitTime) continue;
    if (!ConditionsHold(t)) continue;
    int target = -1;
    for (size_t s = 0; s < def.states.size(); ++s)
      if (def.states[s].name == t.to) target = static_cast<int>(s);
    if (target < 0) continue;
    // The transition that fires uses up the triggers it tested.
    for (auto& c : t.conditions)
      for (size_t i = 0; i < graph->parameters.size(); ++i)
        if (graph->parameters[i].name == c.parameter &&
            graph->parameters[i].type == ParameterType::Trigger)
          values_[i] = 0;
    // The state being left plays on from its own time during the fade. If a fade was still
    // running, its older state drops out here, since only two states are kept.
    ls.previous = t.duration > 0 ? ls.current : -1;
    ls.previousTime = ls.time;
    ls.current = target;
    ls.time = 0;
    ls.fade = 0;
    ls.fadeDuration = t.duration;
    return;
  }
}

// The factors multiply: state speed 1.5, controller speed 2 and a parameter at 0.5 give 1.5. A
// name that matches no parameter leaves the product unchanged.
float AnimationController::StateSpeed(const AnimationState& s) const {
  float k = s.speed * speed;
  if (!s.speedParameter.empty())
    for (size_t i = 0; i < graph->parameters.size(); ++i)
      if (graph->parameters[i].name == s.speedParameter) k *= values_[i];
  return k;
}

void AnimationController::AccumulateClip(int layer, int state, int clip, const AnimationClip& c,
                                         float time, float weight) {
  if (weight <= 0) return;
  // State time runs on without limit and is fitted to the clip only here: a looping clip wraps,
  // any other holds its last moment.
  float t = c.length <= 0
                ? 0
                : (c.loop ? math::Repeat(time, c.length) : math::Clamp(time, 0.0f, c.length));
  // Runs parallel to c.tracks as they were at Bind, so the track lists must not change in between.
  const auto& map = trackChannels_[static_cast<size_t>(layer)][static_cast<size_t>(state)]
                                  [static_cast<size_t>(clip)];
  for (size_t k = 0; k < c.tracks.size(); ++k) {
    int ch = map[k];
    if (ch < 0) continue;
    const AnimationTrack& tr = c.tracks[k];
    const Channel& channel = channels_[static_cast<size_t>(ch)];
    Vector4 v;
    if (tr.property == AnimatedProperty::Rotation) {
      Vector3 restEuler = Q(channel.rest).EulerAngles();
      v = Q4(Quaternion::Euler(Axis(tr.x, t, restEuler.x), Axis(tr.y, t, restEuler.y),
                               Axis(tr.z, t, restEuler.z)));
      // q and -q are the same rotation, but summed with equal weights they cancel to zero.
      // Flipping v to the side of the sum so far avoids that.
      if (accumulatedWeight_[static_cast<size_t>(ch)] > 0 &&
          Vector4::Dot(accumulated_[static_cast<size_t>(ch)], v) < 0)
        v = v * -1.0f;
    } else {
      v = {Axis(tr.x, t, channel.rest.x), Axis(tr.y, t, channel.rest.y),
           Axis(tr.z, t, channel.rest.z), 0};
    }
    accumulated_[static_cast<size_t>(ch)] = accumulated_[static_cast<size_t>(ch)] + v * weight;
    accumulatedWeight_[static_cast<size_t>(ch)] += weight;
  }
}

// Clips pass their share of the weight on to AccumulateClip; a blend state plays one or two blend
// clips and never its own clip's tracks.
void AnimationController::AccumulateState(int layer, int state, float time, float weight) {
  const AnimationState& s =
      graph->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  if (s.blendClips.empty()) {
    AccumulateClip(layer, state, 0, s.clip, time, weight);
    return;
  }
  float x = 0;
  for (size_t i = 0; i < graph->parameters.size(); ++i)
    if (graph->parameters[i].name == s.blendParameter) x = values_[i];
  const auto& clips = s.blendClips;
  // The two clips around the parameter share the weight; each keeps its own length in step
  // by playing at the same normalised time.
  size_t hi = 0;
  while (hi < clips.size() && clips[hi].threshold < x) ++hi;
  // The state's own clip sets the pace: with length 2 and time 1, norm is 0.5, and a blend clip of
  // length 0.8 is read at 0.4.
  float norm = s.clip.length > 0 ? time / s.clip.length : 0;
  auto play = [&](size_t i, float w) {
    AccumulateClip(layer, state, static_cast<int>(i) + 1, clips[i].clip,
                   norm * clips[i].clip.length, w);
  };
  // Outside the range of thresholds the nearest end clip takes the whole weight.
  if (hi == 0) return play(0, weight);
  if (hi == clips.size()) return play(clips.size() - 1, weight);
  float span = clips[hi].threshold - clips[hi - 1].threshold;
  // With thresholds 0 and 4 and x at 1, f is 0.25, so the lower clip gets 0.75 of the weight and
  // the upper 0.25.
  float f = span > 0 ? (x - clips[hi - 1].threshold) / span : 1;
  play(hi - 1, weight * (1 - f));
  play(hi, weight * f);
}

void AnimationController::Advance(float seconds) {
  if (!bound_) Bind();
  if (!graph.Get() || channels_.empty()) {
    for (int l = 0; l < LayerCount(); ++l) CheckTransitions(l);
    return;
  }
  // Starting from rest lets a channel that no active clip drives return to its rest value instead
  // of keeping the last animated one.
  for (size_t c = 0; c < channels_.size(); ++c) pose_[c] = channels_[c].rest;
  for (int l = 0; l < LayerCount(); ++l) {
    // Runs before the time moves on, so a state entered now already plays this step. Layers go in
    // index order, so a trigger used by a lower layer reads 0 in those above.
    CheckTransitions(l);
    LayerState& ls = layers_[static_cast<size_t>(l)];
    if (ls.current < 0) continue;
    const AnimationLayer& def = graph->layers[static_cast<size_t>(l)];
    ls.time += seconds * StateSpeed(def.states[static_cast<size_t>(ls.current)]);
    float fadeIn = 1;
    if (ls.previous >= 0) {
      ls.previousTime += seconds * StateSpeed(def.states[static_cast<size_t>(ls.previous)]);
      // Fades count plain seconds, unscaled by any speed: 0.1 into a fade of 0.4 gives the new
      // state a weight of 0.25.
      ls.fade += seconds;
      fadeIn = ls.fadeDuration > 0 ? math::Clamp01(ls.fade / ls.fadeDuration) : 1;
      if (fadeIn >= 1) ls.previous = -1;
    }
    // The first layer is the base and ignores its weight. Times and fades above have already
    // advanced, so a layer at weight 0 keeps running unseen.
    float layerWeight = l == 0 ? 1 : math::Clamp01(ls.weight);
    if (layerWeight <= 0) continue;
    std::fill(accumulated_.begin(), accumulated_.end(), Vector4{});
    std::fill(accumulatedWeight_.begin(), accumulatedWeight_.end(), 0.0f);
    if (ls.previous >= 0) AccumulateState(l, ls.previous, ls.previousTime, 1 - fadeIn);
    AccumulateState(l, ls.current, ls.time, fadeIn);
    for (size_t c = 0; c < channels_.size(); ++c) {
      float w = accumulatedWeight_[c];
      if (w <= 0) continue;
      const Vector4 below = pose_[c];
      if (channels_[c].property == AnimatedProperty::Rotation) {
        Vector4 acc = accumulated_[c];
        if (w < 1) {  // a channel only one side of a fade animates keeps the rest from below
          Vector4 b = Vector4::Dot(acc, below) < 0 ? below * -1.0f : below;
          acc = acc + b * (1 - w);
        }
        Quaternion q = Q(acc).Normalized();
        pose_[c] = Q4(Quaternion::Slerp(Q(below), q, layerWeight));
      } else {
        // If only the new state drives a channel, at fade 0.25 with value 10 over 2 below, v is
        // 2.5 + 1.5 = 4; a layer weight of 0.5 then gives 3.
        Vector4 v = accumulated_[c] + below * (1 - (w < 1 ? w : 1));
        pose_[c] = below + (v - below) * layerWeight;
      }
    }
  }
  for (size_t c = 0; c < channels_.size(); ++c) {
    Transform* t = channels_[c].target.Get();
    // A target that no longer resolves is passed over, while its channel stays so that the indices
    // in trackChannels_ remain right.
    if (!t) continue;
    Vector4 v = pose_[c];
    switch (channels_[c].property) {
      case AnimatedProperty::Position:
        t->SetLocalPosition({v.x, v.y, v.z});
        break;
      case AnimatedProperty::Scale:
        t->SetLocalScale({v.x, v.y, v.z});
        break;
      case AnimatedProperty::Rotation:
        t->SetLocalRotation(Q(v));
        break;
    }
  }
}

// Creates the system on first use, so callers need no setup.
AnimationSystem& AnimationSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::Add(AnimationController& c) {
  for (auto& r : controllers_)
    if (r.Get() == &c) return;
  controllers_.push_back(&c);
}

void AnimationSystem::OnTweens(float frameTime) {
  std::erase_if(controllers_, [](const Ref<AnimationController>& r) { return r.IsNone(); });
  // Controllers that are not live stay listed and are merely not advanced. Indexing stays valid
  // even if the list grows during the loop.
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (AnimationController* c = controllers_[i].Get())
      if (c->IsLive()) c->Advance(frameTime);
}

void RegisterAnimationTypes() {
  AnimationGraph::StaticType();
  AnimationController::StaticType();
}

}  // namespace engine
