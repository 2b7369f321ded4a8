/*
 * Drives coroutines from the main loop. Start runs a routine at once up to its first wait; the
 * awaitable then calls Suspend, which stores the wait in the task being resumed. Both loop passes
 * go through ResumeMatching, which hands tasks whose wait is over to ResumeTask, where they run
 * until they wait again, finish or turn out to be stopped. SetNow has to come before the frame
 * pass, because frame, time and condition waits are not examined until the frame number has risen.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
RoutineScheduler* g_current = nullptr;
}

// A finished nested routine jumps straight back into the one awaiting it; a root has no
// continuation, and the no-op handle returns control to ResumeTask.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto t = task_.lock();
  return t && !t->stopped && !t->root.done();
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Suspend(h, {WaitKind::NextFrame, 0, {}});
}
void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Suspend(h, {WaitKind::ScaledSeconds, seconds, {}});
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Suspend(h, {WaitKind::RealSeconds, seconds, {}});
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Suspend(h, {WaitKind::EndOfFrame, 0, {}});
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Suspend(h, {WaitKind::Condition, 0, condition});
}

// Schedulers nest: the newest is current, and its destructor brings back the one before.
RoutineScheduler::RoutineScheduler() : previous_(g_current) { g_current = this; }

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  if (g_current == this) g_current = previous_;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

void RoutineScheduler::Suspend(std::coroutine_handle<> h, WaitState wait) {
  RoutineScheduler* s = g_current;
  if (!s || !s->running_) throw std::logic_error("a routine can only wait when it was started on the main loop");
  RoutineTask& t = *s->running_;
  // Turn relative waits into absolute deadlines on the clock they use.
  if (wait.kind == WaitKind::ScaledSeconds) wait.until += s->scaledTime_;
  if (wait.kind == WaitKind::RealSeconds) wait.until += s->realTime_;
  t.wait = std::move(wait);
  // With nested routines h is the innermost one, so the next resume continues there and not at the
  // root.
  t.resume = h;
  t.suspendFrame = s->frame_;
  t.suspendStamp = s->stamp_;
}

std::shared_ptr<RoutineTask> RoutineScheduler::Start(Routine routine, Component* owner) {
  auto task = std::make_shared<RoutineTask>();
  task->root = std::move(routine);
  task->owner = owner;
  if (owner) task->ownerLife = owner->lifeToken();
  task->resume = task->root.handle_;
  if (!task->resume) return task;
  tasks_.push_back(task);
  ResumeTask(task);
  return task;
}

void RoutineScheduler::ResumeTask(const std::shared_ptr<RoutineTask>& task) {
  // Start may be called inside a running routine; restoring the outer task lets that routine's
  // next wait land on its own record.
  RoutineTask* outer = running_;
  running_ = task.get();
  task->wait = {};
  task->resuming = true;
  auto h = task->resume;
  h.resume();
  task->resuming = false;
  running_ = outer;
  if (task->root.done())
    Finish(task);
  else if (task->stopped)
    Stop(task);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineTask>& task) {
  // Only errors that escaped the root arrive here; a nested routine's error is first rethrown in
  // the routine awaiting it.
  if (task->root.handle_ && task->root.handle_.promise().error) {
    try {
      std::rethrow_exception(task->root.handle_.promise().error);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Error("a routine ended with an unknown exception");
    }
  }
  task->stopped = true;
  std::erase(tasks_, task);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineTask>& task) {
  if (!task) return;
  task->stopped = true;
  // A frame cannot be destroyed while it runs; it is destroyed when it next waits.
  if (task->resuming) return;
  std::erase(tasks_, task);
  // Destroying the root frame also destroys the nested routines held in it.
  task->root = Routine();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  auto copy = tasks_;
  for (auto& t : copy)
    if (t->owner == owner) Stop(t);
}

void RoutineScheduler::StopAll() {
  auto copy = tasks_;
  for (auto& t : copy) Stop(t);
  tasks_.clear();
}

void RoutineScheduler::SetNow(long long frame, double scaledTime, double realTime) {
  frame_ = frame;
  scaledTime_ = scaledTime;
  realTime_ = realTime;
}

void RoutineScheduler::ResumeFrameWaits() { ResumeMatching(false); }
void RoutineScheduler::ResumeEndOfFrame() { ResumeMatching(true); }

void RoutineScheduler::ResumeMatching(bool endOfFrame) {
  // A pass with stamp 5 skips a routine that suspended during it (5 >= 5); the following pass has
  // stamp 6 and takes it, so an end-of-frame wait begun in the frame pass still ends in the same
  // frame.
  const uint64_t stamp = ++stamp_;
  auto snapshot = tasks_;
  for (auto& t : snapshot) {
    if (t->stopped) {
      Stop(t);
      continue;
    }
    // The owner pointer may dangle by now, so the life token is asked instead.
    if (t->owner && t->ownerLife.expired()) {
      Stop(t);
      continue;
    }
    if (t->suspendStamp >= stamp) continue;  // it began waiting during this pass
    const WaitState& w = t->wait;
    bool ready = false;
    if (endOfFrame) {
      ready = w.kind == WaitKind::EndOfFrame;
    } else if (t->suspendFrame < frame_) {
      switch (w.kind) {
        case WaitKind::NextFrame: ready = true; break;
        // The tolerance keeps a float duration (0.2f is a hair above 0.2) from costing a frame.
        case WaitKind::ScaledSeconds: ready = scaledTime_ >= w.until - 1e-6; break;
        case WaitKind::RealSeconds: ready = realTime_ >= w.until - 1e-6; break;
        case WaitKind::Condition: {
          try {
            ready = !w.condition || w.condition();
          } catch (const std::exception& e) {
            Log::Exception(e);
            Stop(t);
            // Goes on with the next task, since this one's frame is gone.
            continue;
          }
          break;
        }
        default: break;
      }
    }
    if (ready) ResumeTask(t);
  }
}

size_t RoutineScheduler::RunningCount() const { return tasks_.size(); }

}  // namespace platform
