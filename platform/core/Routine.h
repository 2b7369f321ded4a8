#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Component;
struct RoutineTask;

/// A routine that waits and resumes on the main loop: a C++20 coroutine. Start it on a component
/// (Component::StartRoutine) or on the engine (Engine::RunRoutine); inside, co_await NextFrame{},
/// WaitForSeconds{s}, WaitForSecondsRealtime{s}, WaitForEndOfFrame{}, WaitUntil{pred} or another
/// Routine (which runs nested until it completes).
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a routine runs it nested; its error, if any, is raised in the awaiting routine.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  friend class RoutineScheduler;
  Handle handle_;
};

/// Refers to a started routine; says whether it is still running.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}
  [[nodiscard]] bool IsRunning() const;
  [[nodiscard]] std::shared_ptr<RoutineTask> task() const { return task_.lock(); }

 private:
  std::weak_ptr<RoutineTask> task_;
};

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Condition };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;               // for the seconds waits
  std::function<bool()> condition;
};

/// Suspends the running routine until the main loop's next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
/// Suspends for seconds of scaled game time (zero: until the next frame).
struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
/// Suspends for seconds of real time, unaffected by the time scale.
struct WaitForSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
/// Suspends until the end of the current frame, after rendering.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
/// Suspends until the condition is true, checked once a frame.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
/// Suspends while the condition is true.
inline WaitUntil WaitWhile(std::function<bool()> condition) {
  return WaitUntil{[c = std::move(condition)] { return !c(); }};
}

struct RoutineTask {
  Routine root;
  Component* owner = nullptr;  // null for engine-wide routines
  std::weak_ptr<void> ownerLife;
  std::coroutine_handle<> resume;
  WaitState wait;
  long long suspendFrame = 0;
  uint64_t suspendStamp = 0;
  bool stopped = false;
  bool resuming = false;
};

/// Runs routines: starts them, records their waits and resumes them in the loop's phases.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  std::shared_ptr<RoutineTask> Start(Routine routine, Component* owner);
  void Stop(const std::shared_ptr<RoutineTask>& task);
  void StopAllOf(const Component* owner);
  void StopAll();

  /// The loop's clock as the waits see it.
  void SetNow(long long frame, double scaledTime, double realTime);
  /// Resumes routines waiting for a frame, a time or a condition.
  void ResumeFrameWaits();
  /// Resumes routines waiting for the end of the frame.
  void ResumeEndOfFrame();
  [[nodiscard]] size_t RunningCount() const;

  /// Called by the awaitables: records what the running routine waits for.
  static void Suspend(std::coroutine_handle<> h, WaitState wait);
  static RoutineScheduler* Current();

 private:
  void ResumeTask(const std::shared_ptr<RoutineTask>& task);
  void Finish(const std::shared_ptr<RoutineTask>& task);
  void ResumeMatching(bool endOfFrame);

  std::vector<std::shared_ptr<RoutineTask>> tasks_;
  RoutineTask* running_ = nullptr;
  long long frame_ = 0;
  double scaledTime_ = 0;
  double realTime_ = 0;
  uint64_t stamp_ = 0;
  RoutineScheduler* previous_ = nullptr;
};

}  // namespace platform
