// One frame of input: sampling every device into this frame's states and evaluating the whole
// player map (five actions, thirteen bindings), with keys, stick and mouse busy.
#include <benchmark/benchmark.h>

#include "platform/input/InputDevices.h"
#include "player/InputController.h"
#include "player/InputSystem.h"

namespace {

void DriveDevices(fd::VirtualDevices& v, std::int64_t frame) {
  bool odd = (frame & 1) != 0;
  v.SetKey(fd::Key::W, true);
  v.SetKey(fd::Key::D, odd);
  v.SetKey(fd::Key::E, (frame & 7) == 0);
  v.SetButton(fd::GamepadButton::South, (frame & 15) == 0);
  v.SetLeftStick({odd ? 0.3f : -0.3f, 0.5f});
  v.MoveMouse({odd ? 2.0f : -2.0f, 1.0f});
  if ((frame & 3) == 0) v.TouchMove(1, {900.0f + static_cast<float>(frame & 31), 300.0f});
}

void BM_SampleAndEvaluatePlayerMap(benchmark::State& state) {
  fd::InputDevices devices(false);
  fd::VirtualDevices& v = devices.virtualDevices();
  v.TouchDown(1, {900, 300});
  InputSystem input;
  input.Enable();
  std::int64_t frame = 0;
  for (auto _ : state) {
    DriveDevices(v, ++frame);
    devices.BeginFrame();
    benchmark::DoNotOptimize(input.m_Player_Move->ReadValue<fd::Vec2>());
    benchmark::DoNotOptimize(input.m_Player_Interact->WasPressedThisFrame());
  }
}
BENCHMARK(BM_SampleAndEvaluatePlayerMap);

// The same with SDL's game-controller and event subsystems up and no pad connected: what a
// desktop frame costs before any pad is plugged in.
void BM_SampleAndEvaluateWithSdlDevices(benchmark::State& state) {
  fd::InputDevices devices(true);
  fd::VirtualDevices& v = devices.virtualDevices();
  InputSystem input;
  input.Enable();
  std::int64_t frame = 0;
  for (auto _ : state) {
    DriveDevices(v, ++frame);
    devices.BeginFrame();
    benchmark::DoNotOptimize(input.m_Player_Move->ReadValue<fd::Vec2>());
  }
}
BENCHMARK(BM_SampleAndEvaluateWithSdlDevices);

// Building a fresh action set, as InputController does on every enable.
void BM_BuildInputSystem(benchmark::State& state) {
  for (auto _ : state) {
    InputSystem input;
    benchmark::DoNotOptimize(input.m_Player_Move);
  }
}
BENCHMARK(BM_BuildInputSystem);

}  // namespace
