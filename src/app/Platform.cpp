#include "app/Platform.h"

#include <memory>

#include "frontend/RegisterFrontend.h"
#include "hazards/RegisterHazards.h"
#include "house/RegisterHouse.h"
#include "interaction/RegisterInteraction.h"
#include "interaction/RegisterItems.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/ui/Font.h"
#include "platform/ui/Picture.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/Nav.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/render/Window.h"
#include "platform/services/Ads.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/UiSetup.h"
#include "player/RegisterInput.h"
#include "player/RegisterPlayer.h"
#include "puzzles/RegisterPuzzles.h"
#include "run/RegisterRun.h"
#include "services/RegisterServices.h"

namespace fd::app {

void RegisterAllComponents() {
  TypeRegistry& r = Types();
  // The engine's kinds.
  RegisterPhysicsComponents(r);
  RegisterNavComponents(r);
  RegisterRenderComponents(r);
  RegisterUiComponents(r);
  RegisterAudioComponents(r);
  RegisterAnimComponents(r);
  RegisterTimelineComponents(r);
  // The game's folders.
  RegisterPlayerInputComponents(r);
  RegisterPlayerComponents(r);
  RegisterInteractionComponents(r);
  RegisterHouseComponents(r);
  RegisterPuzzleComponents(r);
  RegisterServicesComponents(r);
  RegisterFrontendComponents(r);
  // The run controller registers the Wife too: she hands her catch to it.
  RegisterRunComponents(r);
  RegisterItemComponents(r);
  RegisterHazardsComponents(r);
}

void AddStartPrefetches(Engine& engine) {
  engine.AddScenePrefetch(PrefetchSceneSounds);
  engine.AddScenePrefetch([](const SceneStrings& names) {
    ForEachString(names, [](const std::string& key, const std::string& value) {
      if (IsTextureSetting(key, value)) PrefetchTextureLevels(value);
    });
  });
  // On the parsing thread, which the engine waits for, so none of it runs past the engine's end;
  // all of it guarded and free of GL: the UI's fonts and pictures. (The scene's controllers and
  // timelines are started on the pool by their modules.)
  engine.AddScenePrefetch([](const SceneStrings&) {
    Font::Default(false);
    Font::Default(true);
    BuiltInPictureAtlas();
  });
}

namespace {
bool Headless(const Options& options) { return options.headless || !options.checkScene.empty(); }

AudioOptions AudioOptionsOf(const Options& options) {
  AudioOptions audio;
  audio.enabled = !Headless(options);
  return audio;
}
}  // namespace

std::future<std::unique_ptr<AudioDevice>> OpenAudioEarly(const Options& options) {
  if (Headless(options)) return {};
  return std::async(std::launch::async, [audio = AudioOptionsOf(options)] { return std::make_unique<AudioDevice>(audio); });
}

void InstallPlatform(Engine& engine, const Options& options, Window* window) {
  InstallPlatform(engine, options, window, nullptr);
}

void InstallPlatform(Engine& engine, const Options& options, Window* window, std::unique_ptr<AudioDevice> audio) {
  bool headless = Headless(options);
  // The GL loaders' contexts are made on their own threads while the modules are installed, so
  // they are there for the first load.
  if (window && window->isOpen() && !headless) {
    window->loader(0);
    window->loader(1);
  }
  // Input first: devices are sampled before anything else in a frame.
  engine.AddModule(std::make_unique<InputDevices>(!headless));
  InstallPhysics(engine);
  InstallNav(engine);
  InstallAnimation(engine);
  InstallTimeline(engine);
  // The renderer publishes the frame's camera view in its late phase; the sound listener and
  // the UI's world-space canvases use it, so they come after.
  InstallRender(engine, window);
  if (audio) engine.AddModule(std::move(audio));
  InstallAudio(engine, AudioOptionsOf(options));
  InstallUi(engine);
  InstallAds(engine, options.ads, headless);
}

}  // namespace fd::app
