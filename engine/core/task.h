#pragma once
// Tasks: work that spans frames, written as C++20 coroutines.
//
//   engine::Task Chop() {
//     animator->SetTrigger("Chop");
//     co_await Wait::Seconds(0.3f);   // game time
//     structure->Hit();
//   }
//   StartTask(Chop());
//
// A task's first part runs at once inside StartTask; after a wait it resumes in the frame's task
// step (after Update). A task may co_await another Task, which runs inline until its own first
// wait. A behaviour's tasks stop when it stops being live (disabled, its object deactivated or
// destroyed), or by StopTask; a stopped task is never resumed again, and no task is resumed
// for a behaviour that is not live. An exception escaping a task is logged and ends it.
//
// Task code and wait conditions may do anything, stopping their own task included: a stopped
// task's frame is freed once the code that is running returns. They count as hooks, so their
// behaviour is never freed under them, even between frames (a task's first part runs inside
// StartTask): a scene load they ask for waits for the next frame's end (or for the walk that
// runs them), and FlushDestroyed inside them does nothing. Cost: starting, stopping and
// looking up a task are O(1); a task step is one pass over the tasks in start order.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/coroutine_compat.h"
#include "engine/core/object.h"

namespace engine {

class Behaviour;
class AsyncOperation;
struct TaskRecord;

struct TaskHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TaskHandle&) const = default;
};

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, Operation };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;         // GameTime / RealTime
  uint64_t afterFrame = 0;  // NextFrame: resume in a frame after this one
  std::function<bool()> predicate;
  const AsyncOperation* operation = nullptr;
};

class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    coro::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Coroutine frames come from size-classed free lists, so starting tasks allocates nothing
    // once a frame of that size was freed before (stations start one per visitor).
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    TaskRecord* record = nullptr;  // the started task this frame belongs to
    Handle continuation;           // the task awaiting this one, if any
    WaitState wait;
    std::exception_ptr failure;
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  // Awaiting a task runs it inline; the awaiting task continues when it finishes.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  coro::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume();

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitables a task can wait on.
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};

namespace Wait {
WaitAwaiter Seconds(float seconds);   // game time (scaled); resumes once it has passed
WaitAwaiter Realtime(float seconds);  // real time, unaffected by the time scale
WaitAwaiter NextFrame();              // resumes in the next frame's task step
WaitAwaiter Until(
    std::function<bool()> predicate);  // checked in every task step while its behaviour is live
WaitAwaiter For(const AsyncOperation& operation);  // until the operation is done
}  // namespace Wait

// Runs and resumes the started tasks. One per world.
class TaskScheduler {
 public:
  TaskScheduler();
  ~TaskScheduler();
  TaskHandle Start(Behaviour* owner, Task task);
  void Stop(TaskHandle handle);
  void StopAllOf(const Behaviour* owner);
  bool IsRunning(TaskHandle handle) const;
  size_t runningCount() const;
  // The frame's task step: resumes every task whose wait is over.
  void ResumeDue(uint64_t frame, double gameTime, double realTime);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace engine
