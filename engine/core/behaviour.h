#pragma once
// Behaviours: components with an enabled flag, the per-frame hooks and tasks.
//
// Per-frame hooks run only on live behaviours that have started:
//   PhysicsUpdate  before every physics step (zero, one or several per frame; game time and
//                  frame time read the physics clock and the step length inside it)
//   Update         once per frame, in hierarchy order
//   LateUpdate     once per frame after tasks and tweens advanced
//   OnTriggerEnter / OnTriggerStay / OnTriggerExit  after a physics step, for trigger contacts of
//                  a collider on this object (delivered by the physics world, never mid-step)
//   OnApplicationPause(paused), OnApplicationQuit()  reach every behaviour of an active object;
//                  they are the moments the program saves.
// Tasks (StartTask) belong to the behaviour from the moment they start: they stop when it stops
// being live (disabled, its object deactivated or destroyed), and a task that its behaviour's
// OnCreate started stops if the behaviour does not go live straight after. A task is never
// resumed on a behaviour that is not live.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/task.h"

namespace engine {

class Behaviour : public Component {
  ENGINE_TYPE(Behaviour, Component)
 public:
  static void Describe(TypeBuilder<Behaviour>& t) { t.Field("enabled", &Behaviour::enabled_); }
  Behaviour() { isBehaviour_ = true; }
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsEnabledSelf() const override { return enabled_; }
  // Enabled and on an object active in the hierarchy (whether or not OnEnable has run yet).
  bool IsActiveAndEnabled() const;

  // Runs the task's first part at once; the rest resumes in the frame's task step. Refused
  // (with a warning, returning no handle) unless the behaviour is live or inside its OnCreate
  // on an active object: in OnDisable, OnDestroy or on a disabled behaviour nothing starts.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  // The base versions do nothing and tell the frame loop that this class does not use the hook,
  // so it stops calling it. An override therefore never calls the base version.
  virtual void PhysicsUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class TaskScheduler;
  static constexpr uint8_t PHYSICS_UPDATE = 1, UPDATE = 2, LATE_UPDATE = 4;
  bool enabled_ = true;
  uint32_t taskCount_ = 0;   // tasks of this behaviour not yet stopped or finished
  uint8_t unusedHooks_ = 0;  // hooks found not overridden on their first call
};

}  // namespace engine
