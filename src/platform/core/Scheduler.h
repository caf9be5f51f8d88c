#pragma once
// Due-time queues for timed sequences, delayed calls and delayed destroys of one scene.
// A waiting entry costs nothing per frame: entries sit in a heap keyed by due time and
// cancelling one only bumps its slot's generation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Sequence.h"

namespace fd {

class Component;

class Scheduler {
 public:
  enum class ClockKind { Scaled, Unscaled };

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  /// Takes the coroutine, runs its first step now, and keeps it until it ends.
  SequenceId Start(Component& owner, Sequence sequence);
  /// Ends one sequence of owner; safe from inside that very sequence.
  void Stop(Component& owner, SequenceId id);
  /// Schedules fn on owner's behalf after delay scaled seconds; name identifies delayed calls.
  void Call(Component* owner, float delay, std::string name, std::function<void()> fn);
  /// Drops every sequence and delayed call of owner.
  void StopAllOf(Component& owner, bool sequences, bool calls);
  /// Drops owner's delayed calls with this name (all of them when name is empty).
  void CancelCalls(Component& owner, const std::string& name);
  /// True while owner has a delayed call of this name pending (any when name is empty).
  bool HasCall(const Component& owner, const std::string& name) const;

  /// Resumes every entry whose wait has run out, in due-time order.
  void RunDue(double scaledNow, double unscaledNow);

  // Used by the awaitables.
  void ScheduleResume(Sequence::Handle h, float seconds, ClockKind clock);
  void ScheduleNextFrame(Sequence::Handle h);

  /// Entries waiting in the queues (live or cancelled but not yet popped).
  std::size_t PendingCount() const { return scaled_.size() + unscaled_.size() + nextFrame_.size(); }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    bool used = false;
    bool running = false;
    Component* owner = nullptr;
    Sequence::Handle coroutine;     // set for sequences
    std::function<void()> call;     // set for delayed calls
    std::string name;
  };
  struct Entry {
    double due;
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t generation;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };

  std::uint32_t AllocSlot(Component* owner);
  void FreeSlot(std::uint32_t slot);
  void Push(std::vector<Entry>& heap, double due, std::uint32_t slot);
  void Fire(const Entry& e);
  void ResumeSlot(std::uint32_t slot);
  void Forget(Component* owner, std::uint32_t slot);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Entry> scaled_, unscaled_;
  std::vector<Entry> nextFrame_, nextFrameSwap_;
  std::uint64_t order_ = 0;
  double scaledNow_ = 0, unscaledNow_ = 0;
  bool inRun_ = false;
};

}  // namespace fd
