/*
 * Wires one session into the input layer and the background gate, so that each frame's step, input
 * and gate answers end up in a single record. BeginFrame clears the record and settles its step,
 * the hooks fill it in while the engine runs, and EndFrame commits it and moves on to the next
 * replay frame. The hooks therefore count on those two calls bracketing every engine frame.
 */
#include "app/ReplaySession.h"

#include <cinttypes>
#include <cmath>

#include "app/StateHash.h"
#include "platform/core/Engine.h"
#include "platform/input/InputDevices.h"

namespace fd::app {
namespace {
const ReplaySession* gCurrent = nullptr;
// The answers are packed into an 8-bit field, one bit per call, so this cannot grow without
// widening gateBits.
constexpr int kMaxGateAnswers = 8;
}  // namespace

ReplaySession::ReplaySession(Engine& engine, ReplayHeader header, std::optional<Replay> playback)
    : engine_(engine), writer_(std::move(header)), playback_(std::move(playback)) {
  gCurrent = this;
  if (InputDevices* input = InputDevices::Get()) {
    input->onSampled = [this](const InputDevices::FrameStates& s) {
      frame_.input = s;
      writer_.Stage(frame_);
    };
    if (playback_)
      input->playback = [this](InputDevices::FrameStates& s) {
        if (next_ < playback_->frames.size()) s = playback_->frames[next_].input;
      };
  }
  engine_.backgroundGate = [this](bool ready) {
    int call = gateCalls_++;
    // A frame keeps only so many answers; work polled beyond them waits for the next frame,
    // in the recording as in the replay.
    if (call >= kMaxGateAnswers) return false;
    bool finish = ready;
    // In a replay the recorded bit replaces ready. With gateBits 5 (binary 101), calls 0 and 2
    // finish and call 1 waits; past the last frame the answer is false.
    if (playback_) finish = next_ < playback_->frames.size() && ((playback_->frames[next_].gateBits >> call) & 1u);
    frame_.gateCount = static_cast<std::uint8_t>(call + 1);
    if (finish) frame_.gateBits = static_cast<std::uint8_t>(frame_.gateBits | (1u << call));
    writer_.SetStagedGate(frame_.gateCount, frame_.gateBits);
    return finish;
  };
}

ReplaySession::~ReplaySession() {
  // The hooks captured this, so they must be cleared before the object goes.
  if (InputDevices* input = InputDevices::Get()) {
    input->onSampled = nullptr;
    input->playback = nullptr;
  }
  engine_.backgroundGate = nullptr;
  // A newer session may have taken the slot already; leave that one in place.
  if (gCurrent == this) gCurrent = nullptr;
}

const ReplaySession* ReplaySession::Current() { return gCurrent; }

float ReplaySession::BeginFrame(float dt) {
  frame_ = {};
  gateCalls_ = 0;
  frame_.dt = playback_ && next_ < playback_->frames.size() ? playback_->frames[next_].dt : dt;
  // Staged now too, for frames whose input is never sampled (no input layer).
  writer_.Stage(frame_);
  return frame_.dt;
}

void ReplaySession::EndFrame() {
  writer_.Commit();
  ++next_;
  ++frames_;
  time_ += frame_.dt;
  // Rounding can leave the sum at 0.9999999999; the nudge still makes it second 1 instead of
  // printing a frame late.
  auto second = static_cast<std::int64_t>(std::floor(time_ + 1e-9));
  // A long step that crosses several seconds prints only one line, for the last of them.
  if (second > second_) {
    second_ = second;
    if (out_)
      std::fprintf(out_, "hash %" PRId64 " frame %" PRIu64 " %016" PRIx64 "\n", second, frames_,
                   StateHash(engine_.activeScene()));
  }
}

std::uint64_t ReplaySession::Finish() {
  // Later calls return the kept hash, even if the scene has changed since.
  if (!finished_) {
    finished_ = true;
    final_ = StateHash(engine_.activeScene());
    if (out_) {
      std::fprintf(out_, "hash final frame %" PRIu64 " %016" PRIx64 "\n", frames_, final_);
      std::fflush(out_);
    }
  }
  return final_;
}

}  // namespace fd::app
