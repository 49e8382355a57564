#include "engine/core/task.h"

#include <algorithm>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

struct TaskRecord {
  uint64_t id = 0;
  Ref<Behaviour> owner;
  bool hasOwner = false;
  Task::Handle root;
  Task::Handle leaf;  // the innermost task, the one that is waiting
  bool done = false;
  bool stopped = false;
  bool running = false;
};

// ---- the coroutine plumbing -------------------------------------------------------------------

namespace {
// Freed coroutine frames by size class (64-byte steps up to 4 KiB); larger ones go to the heap.
// Main thread only, like every task.
constexpr std::size_t FRAME_CLASS = 64;
constexpr std::size_t FRAME_CLASSES = 64;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_freeFrames[FRAME_CLASSES] = {};

std::size_t FrameClass(std::size_t size) { return (size + FRAME_CLASS - 1) / FRAME_CLASS; }
}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
  std::size_t c = FrameClass(size);
  if (c >= FRAME_CLASSES) return ::operator new(size);
  if (FreeFrame* f = g_freeFrames[c]) {
    g_freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c * FRAME_CLASS);
}

void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  std::size_t c = FrameClass(size);
  if (c >= FRAME_CLASSES) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = g_freeFrames[c];
  g_freeFrames[c] = f;
}

coro::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.record) p.record->leaf = p.continuation;
    return p.continuation;
  }
  if (p.record) p.record->done = true;
  return coro::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  failure = std::current_exception();
  if (!continuation) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      Log::Error(std::string("task failed: ") + e.what());
    } catch (...) {
      Log::Error("task failed with an unknown error");
    }
    failure = nullptr;
  }
}

coro::coroutine_handle<> Task::await_suspend(Handle awaiting) noexcept {
  auto& p = handle_.promise();
  p.continuation = awaiting;
  p.record = awaiting.promise().record;
  if (p.record) p.record->leaf = handle_;
  return handle_;
}

void Task::await_resume() {
  if (handle_ && handle_.promise().failure) std::rethrow_exception(handle_.promise().failure);
}

namespace Wait {
namespace {
double Now() { return World::Get().clock().inPhysicsStep ? World::Get().clock().physicsTime
                                                          : World::Get().clock().gameTime; }
}  // namespace

WaitAwaiter Seconds(float seconds) {
  WaitState s;
  s.kind = WaitKind::GameTime;
  s.until = Now() + seconds;
  return {std::move(s)};
}
WaitAwaiter Realtime(float seconds) {
  WaitState s;
  s.kind = WaitKind::RealTime;
  s.until = World::Get().clock().realTime + seconds;
  return {std::move(s)};
}
WaitAwaiter NextFrame() {
  WaitState s;
  s.kind = WaitKind::NextFrame;
  s.afterFrame = World::Get().clock().frameCount;
  return {std::move(s)};
}
WaitAwaiter Until(std::function<bool()> predicate) {
  WaitState s;
  s.kind = WaitKind::Until;
  s.predicate = std::move(predicate);
  return {std::move(s)};
}
WaitAwaiter For(const AsyncOperation& operation) {
  WaitState s;
  s.kind = WaitKind::Operation;
  s.operation = &operation;
  return {std::move(s)};
}
}  // namespace Wait

// ---- the scheduler ----------------------------------------------------------------------------

struct TaskScheduler::Impl {
  std::vector<std::unique_ptr<TaskRecord>> records;
  std::vector<std::unique_ptr<TaskRecord>> spare;  // swept records, reused by Start
  std::vector<uint64_t> due;                        // ResumeDue's list, kept between frames
  uint64_t nextId = 1;

  TaskRecord* Find(uint64_t id) {
    for (auto& r : records)
      if (r->id == id) return r.get();
    return nullptr;
  }

  void Resume(TaskRecord& r) {
    r.running = true;
    Task::Handle leaf = r.leaf;
    leaf.promise().wait = {};
    leaf.resume();
    r.running = false;
  }

  // Frees finished and stopped tasks that are not on the stack.
  void Sweep() {
    auto keep = records.begin();
    for (auto it = records.begin(); it != records.end(); ++it) {
      TaskRecord& r = **it;
      if (r.running || !(r.done || r.stopped)) {
        if (keep != it) *keep = std::move(*it);
        ++keep;
        continue;
      }
      Task::Handle root = r.root;
      r = TaskRecord{};
      spare.push_back(std::move(*it));
      if (root) root.destroy();  // destroys awaited inner tasks with it
    }
    records.erase(keep, records.end());
  }
};

TaskScheduler::TaskScheduler() : impl_(new Impl) {}

TaskScheduler::~TaskScheduler() {
  for (auto& r : impl_->records)
    if (r->root) r->root.destroy();
  delete impl_;
}

TaskHandle TaskScheduler::Start(Behaviour* owner, Task task) {
  Task::Handle h = task.Release();
  if (!h) return {};
  std::unique_ptr<TaskRecord> record;
  if (impl_->spare.empty()) {
    record = std::make_unique<TaskRecord>();
  } else {
    record = std::move(impl_->spare.back());
    impl_->spare.pop_back();
  }
  record->id = impl_->nextId++;
  record->owner = owner;
  record->hasOwner = owner != nullptr;
  record->root = h;
  record->leaf = h;
  h.promise().record = record.get();
  TaskRecord* r = record.get();
  impl_->records.push_back(std::move(record));
  uint64_t id = r->id;
  impl_->Resume(*r);  // the first part runs at once
  // `r` may have been stopped from inside; it stays valid until the sweep.
  bool finished = r->done || r->stopped;
  if (finished) impl_->Sweep();
  return finished ? TaskHandle{} : TaskHandle{id};
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (auto* r = impl_->Find(handle.id)) r->stopped = true;
  bool anyRunning = false;
  for (auto& r : impl_->records) anyRunning |= r->running;
  if (!anyRunning) impl_->Sweep();
}

void TaskScheduler::StopAllOf(const Behaviour* owner) {
  bool any = false;
  for (auto& r : impl_->records)
    if (r->hasOwner && r->owner.Get() == owner) {
      r->stopped = true;
      any = true;
    }
  if (!any) return;
  bool anyRunning = false;
  for (auto& r : impl_->records) anyRunning |= r->running;
  if (!anyRunning) impl_->Sweep();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  auto* r = impl_->Find(handle.id);
  return r && !r->done && !r->stopped;
}

size_t TaskScheduler::runningCount() const {
  size_t n = 0;
  for (auto& r : impl_->records) n += (!r->done && !r->stopped) ? 1 : 0;
  return n;
}

void TaskScheduler::ResumeDue(uint64_t frame, double gameTime, double realTime) {
  // Tasks started while this runs wait for the next frame's step.
  std::vector<uint64_t>& ids = impl_->due;
  ids.clear();
  for (auto& r : impl_->records) ids.push_back(r->id);
  for (size_t i = 0; i < ids.size(); ++i) {
    uint64_t id = ids[i];
    // Usually still at the same place (only a stop sweeps records away mid-step).
    TaskRecord* r = i < impl_->records.size() && impl_->records[i]->id == id ? impl_->records[i].get()
                                                                            : impl_->Find(id);
    if (!r || r->done || r->stopped) continue;
    if (r->hasOwner && !r->owner) {
      r->stopped = true;
      continue;
    }
    const WaitState& w = r->leaf.promise().wait;
    bool due = false;
    switch (w.kind) {
      case WaitKind::None: due = true; break;
      case WaitKind::NextFrame: due = frame > w.afterFrame; break;
      // A little slack, so that 18 frames of 1/60 s count as the 0.3 s they are.
      case WaitKind::GameTime: due = gameTime + 1e-6 >= w.until; break;
      case WaitKind::RealTime: due = realTime + 1e-6 >= w.until; break;
      case WaitKind::Until: {
        try {
          due = w.predicate && w.predicate();
        } catch (const std::exception& e) {
          Log::Error(std::string("task wait condition failed: ") + e.what());
          r->stopped = true;
        }
        break;
      }
      case WaitKind::Operation: due = !w.operation || w.operation->isDone(); break;
    }
    if (due && !r->stopped) impl_->Resume(*r);
  }
  impl_->Sweep();
}

}  // namespace engine
