#include "engine/core/task.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/lifecycle.h"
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
  bool freed = false;  // its frames are gone; the record leaves the list at the next compaction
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

std::size_t FrameClass(std::size_t size) {
  return (size + FRAME_CLASS - 1) / FRAME_CLASS;
}
}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
  std::size_t c = FrameClass(size);
  if (c >= FRAME_CLASSES) return ::operator new(size);
  if (FreeFrame* f = g_freeFrames[c]) {
    g_freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c* FRAME_CLASS);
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
double Now() {
  return World::Get().clock().inPhysicsStep ? World::Get().clock().physicsTime
                                            : World::Get().clock().gameTime;
}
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
//
// Records sit in start order (the order tasks resume in) and are found by id and by owner
// through hash maps, so starting, stopping and finding a task cost O(1) and a frame's task step
// costs one pass. While any task code or wait condition runs (`depth` > 0) no frame is freed:
// a task that stops itself, or whose condition stops it, is freed once that code has returned.

namespace {
uint64_t OwnerKey(ObjectHandle h) {
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}
}  // namespace

struct TaskScheduler::Impl {
  std::vector<std::unique_ptr<TaskRecord>> records;
  using IdMap = std::unordered_map<uint64_t, TaskRecord*>;
  using OwnerMap = std::unordered_map<uint64_t, std::vector<TaskRecord*>>;
  IdMap byId;        // not yet freed
  OwnerMap byOwner;  // not yet stopped or done
  // Map nodes taken out, kept for the next insert (an owner's node keeps its list's room), so
  // starting and ending tasks allocates nothing once the maps have grown.
  std::vector<IdMap::node_type> spareIdNodes;
  std::vector<OwnerMap::node_type> spareOwnerNodes;

  void AddById(TaskRecord* r) {
    if (spareIdNodes.empty()) {
      byId.emplace(r->id, r);
      return;
    }
    IdMap::node_type node = std::move(spareIdNodes.back());
    spareIdNodes.pop_back();
    node.key() = r->id;
    node.mapped() = r;
    byId.insert(std::move(node));
  }
  void RemoveById(uint64_t id) {
    if (IdMap::node_type node = byId.extract(id)) spareIdNodes.push_back(std::move(node));
  }
  std::vector<TaskRecord*>& OwnerList(uint64_t key) {
    auto it = byOwner.find(key);
    if (it != byOwner.end()) return it->second;
    if (spareOwnerNodes.empty()) return byOwner[key];
    OwnerMap::node_type node = std::move(spareOwnerNodes.back());
    spareOwnerNodes.pop_back();
    node.key() = key;
    node.mapped().clear();
    return byOwner.insert(std::move(node)).position->second;
  }
  void RemoveOwner(OwnerMap::iterator it) { spareOwnerNodes.push_back(byOwner.extract(it)); }
  std::vector<TaskRecord*> toFree;                 // stopped or done while code ran
  std::vector<std::unique_ptr<TaskRecord>> spare;  // freed records, reused by Start
  uint64_t nextId = 1;
  size_t running = 0;  // neither stopped nor done
  size_t freedInList = 0;
  int depth = 0;

  TaskRecord* Find(uint64_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }

  void Enter() { ++depth; }
  void Leave() {
    if (--depth == 0) FreePending();
  }

  // The record stops counting as running: off its owner's list, onto the list to free.
  void Retire(TaskRecord& r) {
    --running;
    if (r.hasOwner) {
      auto it = byOwner.find(OwnerKey(r.owner.handle()));
      if (it != byOwner.end()) {
        std::erase(it->second, &r);
        if (it->second.empty()) RemoveOwner(it);
      }
      if (Behaviour* b = r.owner.Get()) --b->taskCount_;
    }
    toFree.push_back(&r);
    if (depth == 0) FreePending();
  }
  void MarkStopped(TaskRecord& r) {
    if (r.done || r.stopped) return;
    r.stopped = true;
    Retire(r);
  }

  void Resume(TaskRecord& r) {
    Enter();
    Task::Handle leaf = r.leaf;
    leaf.promise().wait = {};
    {
      Lifecycle::HookScope hook;
      leaf.resume();
    }
    if (r.done && !r.stopped) Retire(r);
    Leave();
  }

  void FreePending() {
    // Destroying a frame runs its locals' destructors, which may stop further tasks.
    ++depth;
    while (!toFree.empty()) {
      TaskRecord* r = toFree.back();
      toFree.pop_back();
      if (r->freed) continue;
      r->freed = true;
      RemoveById(r->id);
      if (r->root) r->root.destroy();  // destroys awaited inner tasks with it
      r->root = r->leaf = {};
      ++freedInList;
    }
    --depth;
    if (freedInList > 64 && freedInList * 2 > records.size()) Compact();
  }

  // Drops freed records from the list, keeping them for later starts.
  void Compact() {
    auto keep = records.begin();
    for (auto it = records.begin(); it != records.end(); ++it) {
      if (!(*it)->freed) {
        if (keep != it) *keep = std::move(*it);
        ++keep;
        continue;
      }
      **it = TaskRecord{};
      spare.push_back(std::move(*it));
    }
    records.erase(keep, records.end());
    freedInList = 0;
  }
};

TaskScheduler::TaskScheduler() : impl_(new Impl) {}

TaskScheduler::~TaskScheduler() {
  impl_->depth = 1;  // nothing stopped by a frame's destructor is freed twice
  for (auto& r : impl_->records)
    if (!r->freed && r->root) {
      r->freed = true;
      Task::Handle root = std::exchange(r->root, {});
      root.destroy();
    }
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
  impl_->AddById(r);
  ++impl_->running;
  if (owner) {
    impl_->OwnerList(OwnerKey(owner->handle())).push_back(r);
    ++owner->taskCount_;
  }
  uint64_t id = r->id;
  // The first part runs at once; `r` stays valid until it returns, even if it stopped itself.
  impl_->Enter();
  impl_->Resume(*r);
  bool finished = r->done || r->stopped;
  impl_->Leave();
  return finished ? TaskHandle{} : TaskHandle{id};
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (auto* r = impl_->Find(handle.id)) impl_->MarkStopped(*r);
}

void TaskScheduler::StopAllOf(const Behaviour* owner) {
  if (!owner) return;
  auto it = impl_->byOwner.find(OwnerKey(owner->handle()));
  if (it == impl_->byOwner.end()) return;
  impl_->Enter();
  // Marking runs no task code, so the owner's list cannot change under the walk.
  for (TaskRecord* r : it->second) {
    if (r->done || r->stopped) continue;
    r->stopped = true;
    --impl_->running;
    if (Behaviour* b = r->owner.Get()) --b->taskCount_;
    impl_->toFree.push_back(r);
  }
  impl_->RemoveOwner(it);
  impl_->Leave();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  auto* r = impl_->Find(handle.id);
  return r && !r->done && !r->stopped;
}

size_t TaskScheduler::runningCount() const {
  return impl_->running;
}

void TaskScheduler::ResumeDue(uint64_t frame, double gameTime, double realTime) {
  impl_->Enter();
  // Tasks started while this runs wait for the next frame's step. Records are not freed or
  // moved before Leave, so the index walk sees every one that was there when it began.
  const size_t count = impl_->records.size();
  for (size_t i = 0; i < count; ++i) {
    TaskRecord* r = impl_->records[i].get();
    if (r->freed || r->done || r->stopped) continue;
    if (r->hasOwner) {
      Behaviour* owner = r->owner.Get();
      if (!owner || !owner->IsLive()) {
        impl_->MarkStopped(*r);
        continue;
      }
    }
    const WaitState& w = r->leaf.promise().wait;
    bool due = false;
    switch (w.kind) {
      case WaitKind::None:
        due = true;
        break;
      case WaitKind::NextFrame:
        due = frame > w.afterFrame;
        break;
      // A little slack, so that 18 frames of 1/60 s count as the 0.3 s they are.
      case WaitKind::GameTime:
        due = gameTime + 1e-6 >= w.until;
        break;
      case WaitKind::RealTime:
        due = realTime + 1e-6 >= w.until;
        break;
      case WaitKind::Until: {
        // The condition may stop this very task (or destroy its owner): the frame holding the
        // condition lives on until the step is over.
        try {
          Lifecycle::HookScope hook;
          due = w.predicate && w.predicate();
        } catch (const std::exception& e) {
          Log::Error(std::string("task wait condition failed: ") + e.what());
          impl_->MarkStopped(*r);
        } catch (...) {
          Log::Error("task wait condition failed: an unknown error");
          impl_->MarkStopped(*r);
        }
        break;
      }
      case WaitKind::Operation:
        due = !w.operation || w.operation->isDone();
        break;
    }
    if (!due || r->stopped) continue;
    if (r->hasOwner && !(r->owner && r->owner->IsLive())) {
      impl_->MarkStopped(*r);
      continue;
    }
    impl_->Resume(*r);
  }
  impl_->Leave();
  if (impl_->freedInList > 0 && impl_->depth == 0) impl_->Compact();
}

}  // namespace engine
