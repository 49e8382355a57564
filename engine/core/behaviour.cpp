/*
 * Connects behaviours to the frame loop and the task scheduler. A changed enabled flag is handed
 * to Lifecycle::Refresh, and a per-frame hook that reaches its base version marks itself unused
 * and reports a hierarchy change.
 */
#include "engine/core/behaviour.h"

#include "engine/core/lifecycle.h"
#include "engine/core/world.h"

namespace engine {

// A behaviour never outlives its place in the frame loop's lists (they are made anew first).
Behaviour::~Behaviour() {
  Lifecycle::HierarchyChanged();
  if (taskCount_ > 0) StopAllTasks();
}

void Behaviour::PhysicsUpdate() {
  unusedHooks_ |= PHYSICS_UPDATE;
  Lifecycle::HierarchyChanged();
}
void Behaviour::Update() {
  unusedHooks_ |= UPDATE;
  Lifecycle::HierarchyChanged();
}
void Behaviour::LateUpdate() {
  unusedHooks_ |= LATE_UPDATE;
  Lifecycle::HierarchyChanged();
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Lifecycle::Refresh(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && sceneObject().activeInHierarchy();
}

TaskHandle Behaviour::StartTask(Task task) {
  if (IsClosing()) {
    Log::Warning("StartTask: " + Type().name() + " on \"" + sceneObject().name() +
                 "\" is being destroyed; the task was not started");
    return {};
  }
  // Inside OnCreate the behaviour is not live yet, as OnEnable comes later; creating_ lets tasks
  // start there all the same.
  if (!IsActiveAndEnabled() || !(IsLive() || creating_)) {
    Log::Warning("StartTask: " + Type().name() + " on \"" + sceneObject().name() +
                 "\" is not active; the task was not started");
    return {};
  }
  return World::Get().tasks().Start(this, std::move(task));
}

void Behaviour::StopTask(TaskHandle handle) {
  // With no current world there is no scheduler to ask, so the call does nothing.
  if (World* w = World::Current()) w->tasks().Stop(handle);
}

void Behaviour::StopAllTasks() {
  if (taskCount_ == 0) return;
  if (World* w = World::Current()) w->tasks().StopAllOf(this);
}

}  // namespace engine
