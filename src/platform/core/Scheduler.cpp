/*
 * Runs coroutines and delayed calls for components, both kept in reusable slots. Waiting work sits
 * in a next-frame list or in one of two heaps, for scaled and unscaled time, as entries naming a
 * slot and its generation. RunDue takes out what is due and hands it to Fire, which resumes the
 * coroutine or makes the call; a coroutine that waits again queues a new entry through its
 * awaitable. Cancelling frees the slot and leaves the entry behind, to be dropped when its
 * generation no longer matches.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace fd {

// Coroutine handles do not free their frames, so those still suspended are destroyed by hand.
Scheduler::~Scheduler() {
  for (Slot& s : slots_)
    if (s.used && s.coroutine) s.coroutine.destroy();
}

std::uint32_t Scheduler::AllocSlot(Component* owner) {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[i];
  s.used = true;
  s.running = false;
  s.owner = owner;
  if (owner) owner->scheduled_.push_back(i);
  return i;
}

// Fills the gap with the last element, so the owner's list has no fixed order and must not be
// iterated directly while slots are being freed.
void Scheduler::Forget(Component* owner, std::uint32_t slot) {
  if (!owner) return;
  auto& v = owner->scheduled_;
  auto it = std::find(v.begin(), v.end(), slot);
  if (it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}

void Scheduler::FreeSlot(std::uint32_t i) {
  Slot& s = slots_[i];
  Forget(s.owner, i);
  if (s.coroutine) s.coroutine.destroy();
  s.coroutine = {};
  s.call = nullptr;
  s.name.clear();
  s.owner = nullptr;
  s.used = false;
  s.running = false;
  // Makes older entries and ids stale: one stamped with generation 4 no longer matches once the
  // slot is at 5. On wrap-around the count skips 0.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  free_.push_back(i);
}

void Scheduler::Push(std::vector<Entry>& heap, double due, std::uint32_t slot) {
  heap.push_back({due, order_++, slot, slots_[slot].generation});
  std::push_heap(heap.begin(), heap.end(), Later{});
}

SequenceId Scheduler::Start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  std::uint32_t i = AllocSlot(&owner);
  slots_[i].coroutine = h;
  // The promise must be filled in before the first resume, because the awaitables read the
  // scheduler and slot from it.
  h.promise().owner = &owner;
  h.promise().scheduler = this;
  h.promise().slot = i;
  // Taken before the first step, which runs right here and may finish and free the slot. In that
  // case the caller receives an id that is already stale, and Stop ignores it.
  SequenceId id{i, slots_[i].generation};
  ResumeSlot(i);
  return id;
}

void Scheduler::ResumeSlot(std::uint32_t i) {
  Sequence::Handle h = slots_[i].coroutine;
  slots_[i].running = true;
  h.resume();
  // slots_ may have grown during the step; index again.
  Slot& s = slots_[i];
  s.running = false;
  // The one place where a sequence cancelled during its own step is freed; destroying the frame
  // while it was still executing would be undefined behaviour.
  if (h.done() || h.promise().cancelled) FreeSlot(i);
}

void Scheduler::Stop(Component& owner, SequenceId id) {
  if (!id || id.slot >= slots_.size()) return;
  Slot& s = slots_[id.slot];
  if (!s.used || s.generation != id.generation || s.owner != &owner || !s.coroutine) return;
  if (s.running) {
    s.coroutine.promise().cancelled = true;  // freed when the step returns
  } else {
    FreeSlot(id.slot);
  }
}

void Scheduler::Call(Component* owner, float delay, std::string name, std::function<void()> fn) {
  std::uint32_t i = AllocSlot(owner);
  slots_[i].call = std::move(fn);
  slots_[i].name = std::move(name);
  // Written as a negation so that NaN, like zero and negative delays, goes to the next frame.
  // Otherwise the due time is absolute: 0.5 s asked for at 5.0 is due at 5.5.
  if (!(delay > 0.0f)) {
    nextFrame_.push_back({static_cast<double>(GameClock().frameCount()), order_++, i, slots_[i].generation});
  } else {
    Push(scaled_, GameClock().timeAsDouble() + delay, i);
  }
}

void Scheduler::StopAllOf(Component& owner, bool sequences, bool calls) {
  // Iterates a copy, since FreeSlot edits owner.scheduled_ through Forget.
  std::vector<std::uint32_t> mine = owner.scheduled_;
  for (std::uint32_t i : mine) {
    Slot& s = slots_[i];
    if (!s.used) continue;
    bool isSequence = static_cast<bool>(s.coroutine);
    if (isSequence && !sequences) continue;
    if (!isSequence && !calls) continue;
    if (isSequence && s.running) {
      s.coroutine.promise().cancelled = true;
    } else if (!isSequence && s.running) {
      // A delayed call cancelling its own kind while running: nothing left to cancel.
    } else {
      FreeSlot(i);
    }
  }
}

void Scheduler::CancelCalls(Component& owner, const std::string& name) {
  std::vector<std::uint32_t> mine = owner.scheduled_;
  for (std::uint32_t i : mine) {
    Slot& s = slots_[i];
    if (s.used && !s.coroutine && !s.running && (name.empty() || s.name == name)) FreeSlot(i);
  }
}

// An empty name matches any waiting call. A call that is currently running does not count, so from
// inside itself it sees true only if another matching call is queued.
bool Scheduler::HasCall(const Component& owner, const std::string& name) const {
  for (std::uint32_t i : owner.scheduled_) {
    const Slot& s = slots_[i];
    if (s.used && !s.coroutine && !s.running && (name.empty() || s.name == name)) return true;
  }
  return false;
}

void Scheduler::ScheduleResume(Sequence::Handle h, float seconds, ClockKind clock) {
  std::uint32_t i = h.promise().slot;
  // A cancelled sequence queues nothing; ResumeSlot frees it as soon as this suspension returns
  // control.
  if (h.promise().cancelled) return;
  if (!(seconds > 0.0f)) {
    nextFrame_.push_back({static_cast<double>(GameClock().frameCount()), order_++, i, slots_[i].generation});
    return;
  }
  if (clock == ClockKind::Scaled) {
    Push(scaled_, GameClock().timeAsDouble() + seconds, i);
  } else {
    Push(unscaled_, GameClock().unscaledTime() + seconds, i);
  }
}

void Scheduler::ScheduleNextFrame(Sequence::Handle h) {
  if (h.promise().cancelled) return;
  std::uint32_t i = h.promise().slot;
  nextFrame_.push_back({static_cast<double>(GameClock().frameCount()), order_++, i, slots_[i].generation});
}

void Scheduler::Fire(const Entry& e) {
  if (e.slot >= slots_.size()) return;
  Slot& s = slots_[e.slot];
  if (!s.used || s.generation != e.generation) return;  // cancelled meanwhile
  if (s.owner && !s.owner->IsAlive()) return;
  if (s.coroutine) {
    ResumeSlot(e.slot);
  } else {
    // The function is moved to a local because running it may schedule more work and grow slots_,
    // which would relocate the callable in mid-call.
    std::function<void()> fn = std::move(s.call);
    s.running = true;
    fn();
    // The slot may have been reused by the call scheduling itself again; only free ours.
    Slot& after = slots_[e.slot];
    if (after.used && after.generation == e.generation) FreeSlot(e.slot);
  }
}

void Scheduler::RunDue(double scaledNow, double unscaledNow) {
  scaledNow_ = scaledNow;
  unscaledNow_ = unscaledNow;
  // What was asked for "next frame" in an earlier frame runs now; what is asked for in this
  // frame (during its per-frame steps or during this run) waits for the next one.
  const double frame = static_cast<double>(GameClock().frameCount());
  nextFrameSwap_.clear();
  // Swapping lets Fire append to nextFrame_ without disturbing the loop. An entry stamped in frame
  // 7 goes back on the list if seen in frame 7 and fires in frame 8.
  std::swap(nextFrame_, nextFrameSwap_);
  for (const Entry& e : nextFrameSwap_) {
    if (e.due < frame) {
      Fire(e);
    } else {
      nextFrame_.push_back(e);
    }
  }
  // A hair of slack so a wait of 0.3 s fires on the third 0.1 s frame despite float steps.
  constexpr double kSlack = 1e-6;
  auto drain = [this](std::vector<Entry>& heap, double now) {
    while (!heap.empty() && heap.front().due <= now + kSlack) {
      std::pop_heap(heap.begin(), heap.end(), Later{});
      // The entry is copied out and removed before firing, since the fired work may push onto this
      // same heap.
      Entry e = heap.back();
      heap.pop_back();
      Fire(e);
    }
  };
  drain(scaled_, scaledNow);
  drain(unscaled_, unscaledNow);
}

// ---- awaitables ----------------------------------------------------------------------

void Wait::await_suspend(Sequence::Handle h) const {
  // The awaiting coroutine finds its scheduler through its own promise, so a sequence can wait
  // only after Start has set it.
  h.promise().scheduler->ScheduleResume(h, seconds, Scheduler::ClockKind::Scaled);
}

void WaitUnscaled::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->ScheduleResume(h, seconds, Scheduler::ClockKind::Unscaled);
}

void NextFrame::await_suspend(Sequence::Handle h) const { h.promise().scheduler->ScheduleNextFrame(h); }

}  // namespace fd
