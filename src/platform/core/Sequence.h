#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//   Sequence Days() { ShowTitle(); co_await Wait(0.5f); AskForAd(); }
//   StartSequence(Days());   // runs up to the first wait inside this call
// A sequence keeps running while its component is disabled and ends with the component,
// its object, or StopAllSequences(). It never resumes after its owner is gone.
#include <coroutine>
#include <cstdint>
#include <exception>

namespace fd {

class Component;
class Scheduler;

class Sequence {
 public:
  struct promise_type {
    Component* owner = nullptr;
    Scheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    bool cancelled = false;
    Sequence get_return_object() {
      return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  Handle h_;
};

/// Identifies a running sequence so one can be stopped on its own.
struct SequenceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
};

/// co_await Wait(s): resumes after s game-clock seconds (scaled; stands still at time scale 0).
struct Wait {
  // A constructor, not an aggregate: clang before 16 has no parenthesised aggregate init.
  explicit Wait(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

/// co_await WaitUnscaled(s): resumes after s real seconds, also while the game is paused.
struct WaitUnscaled {
  explicit WaitUnscaled(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

/// co_await NextFrame(): resumes in the next frame's sequence phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace fd
