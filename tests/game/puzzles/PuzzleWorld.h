#pragma once
// A headless world for the puzzle pieces: physics, a loopback sound device rendered one game
// frame at a time, the interaction ray's message line, and items held by setting them carried
// (the hand itself belongs to the items' own tests).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "interaction/InteractiveScript.h"
#include "interaction/PickupItem.h"
#include "interaction/RegisterInteraction.h"
#include "interaction/RegisterItems.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Render.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "puzzles/RegisterPuzzles.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace puzzle_test {

constexpr int kRate = 48000;

/// A second of a quiet tone, so a voice's life can be told from the device.
inline fd::SoundClip Tone(const std::string& name, double seconds = 1.0) {
  auto d = std::make_shared<fd::ClipData>();
  d->name = name;
  d->sampleRate = kRate;
  d->samples.resize(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < d->samples.size(); ++i) d->samples[i] = static_cast<std::int16_t>((i / 20) % 2 ? 4000 : -4000);
  return fd::SoundClip::FromData(d);
}

struct PuzzleWorld : ::testing::Test {
  fd::test::TestWorld world{[](fd::Engine& e) {
    fd::Types();
    RegisterInteractionComponents(fd::Types());
    RegisterItemComponents(fd::Types());
    RegisterPuzzleComponents(fd::Types());
    e.AddModule(std::make_unique<fd::InputDevices>(false));
    fd::InstallPhysics(e);
    fd::InstallRender(e, nullptr);
    fd::AudioOptions o;
    o.loopback = true;
    o.sampleRate = kRate;
    fd::InstallAudio(e, o);
    fd::InstallUi(e);
  }};
  fd::Text* message = nullptr;
  InteractiveScript* ray = nullptr;

  PuzzleWorld() {
    fd::MainView v;
    v.valid = true;
    fd::Screen::SetMainView(v);
  }
  ~PuzzleWorld() override { fd::Screen::SetMainView(fd::MainView{}); }

  /// Builds the scene: the message line and the ray, then whatever fill adds.
  void Build(const std::function<void(fd::Scene&)>& fill) {
    world.Build([&](fd::Scene& s) {
      fd::fixtures::Floor(s, {0, 0, 0}, {20, 1, 20});
      message = s.CreateObject("Message")->AddComponent<fd::Text>();
      message->SetEnabled(false);
      ray = s.CreateObject("Player")->AddComponent<InteractiveScript>();
      ray->textMessageInteractive = message;
      fill(s);
    });
    world.Step();
  }
  /// A lying item with a drop button of its own.
  PickupItem* Item(fd::Scene& s, const std::string& name) {
    fd::SceneObject* o = fd::fixtures::Item(s, name, {3, 0.5f, 3}, {0.2f, 0.2f, 0.2f});
    auto* item = o->AddComponent<PickupItem>();
    item->nameItem = name;
    fd::SceneObject* button = s.CreateObject(name + "DropButton");
    button->SetActive(false);
    item->DropButtonObj = button;
    return item;
  }
  /// The item is in the hand, as the pick-up press leaves it.
  void Carry(PickupItem* item) {
    item->equiped = true;
    if (fd::SceneObject* b = item->DropButtonObj.Get()) b->SetActive(true);
    ray->hasItem = true;
  }
  void Drop(PickupItem* item) {
    item->equiped = false;
    ray->hasItem = false;
  }
  /// The message line shows text now.
  bool Shows(const std::string& text) const { return message->enabled() && message->text == text; }
  void ClearMessage() { message->SetEnabled(false); message->text.clear(); }

  fd::AudioSystem& audio() { return *world.scene().System<fd::AudioSystem>(); }
  fd::AudioDevice& device() { return *world.engine().Module<fd::AudioDevice>(); }
  /// Steps n frames, rendering each frame's sound so voices run their course.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      device().Render(kRate / 60);
    }
  }
  void RunFor(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace puzzle_test
