#pragma once
// A piece of work that finishes in a later frame (an asynchronous scene load). Tasks can wait
// for it with `co_await Wait::For(operation)`.

#include <functional>

namespace engine {

class AsyncOperation {
 public:
  float progress() const { return progress_; }  // 0 to 1
  bool isDone() const { return done_; }

  void SetProgress(float p) { progress_ = p; }
  void Finish() {
    progress_ = 1;
    done_ = true;
    if (completed) completed();
  }
  // Called once, at the end of the frame the work finishes, inside that frame: what it destroys
  // goes with that frame, a scene load it asks for runs before the frame ends. An error it
  // throws is logged, and the frame goes on.
  std::function<void()> completed;

 private:
  float progress_ = 0;
  bool done_ = false;
};

}  // namespace engine
