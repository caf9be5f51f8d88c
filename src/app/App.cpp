#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/CrashHandler.h"
#include "app/OptionHooks.h"
#include "app/Platform.h"
#include "app/StatsOverlay.h"
#include "bot/BotSession.h"
#include "app/ReplayFile.h"
#include "app/ReplaySession.h"
#include "names/Names.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/FileReader.h"
#include "platform/core/JsonParse.h"
#include "platform/core/LoadTimes.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/render/FrameStats.h"
#include "platform/render/FreeFlyCamera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

namespace fd::app {
namespace {

int CheckScene(Engine& engine, const std::string& file) {
  // A file named on the command line: the same reader as every other file, with no root.
  FileRead read = ReadFile(file, FileKind::Scene);
  if (!read) {
    std::fprintf(stderr, "fivedays: %s\n", Printable(read.Message(), 400).c_str());
    return 1;
  }
  const std::string& text = read.bytes;
  std::string error;
  // Deeper than a load for play: every file the scene names must be there and load.
  engine.loader().SetCheckAssets(true);
  auto doc = engine.loader().ParseText(text, file, &error);
  if (doc) {
    auto scene = engine.Build(*doc, -1, &error);
    if (scene) {
      std::printf("%s: ok (%zu objects)\n", file.c_str(), scene->objectCount());
      return 0;
    }
  }
  std::fprintf(stderr, "fivedays: %s\n", error.c_str());
  return 1;
}

// A replay starts from the settings it was recorded with, kept in a folder of its own so the
// player's settings stay as they are.
bool PrepareReplayConfig(const ReplayHeader& h, std::string* error) {
  std::string dir = paths::StateDir() + "/replay-config";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  for (auto [name, bytes] : {std::pair{"/settings.txt", &h.settings}, std::pair{"/options.txt", &h.options}}) {
    if (bytes->empty()) continue;
    std::ofstream out(dir + name, std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
      *error = dir + name + ": cannot write";
      return false;
    }
  }
  paths::SetConfigDir(dir);
  return true;
}

std::string Bytes(const SettingsStore& store) {
  return store.Entries().empty() ? std::string() : SettingsStore::Serialize(store.Entries());
}

}  // namespace

int Run(const Options& given) {
  Options o = given;
  // A write past a file-size limit fails with an error the writer reports, not a kill.
  IgnoreFileSizeSignal();
  if (!o.home.empty()) paths::SetHome(o.home);
  std::optional<Replay> replay;
  if (!o.replay.empty()) {
    std::string error;
    replay = ReadReplay(o.replay, FIVEDAYS_VERSION, &error);
    if (!replay || !PrepareReplayConfig(replay->header, &error)) {
      std::fprintf(stderr, "fivedays: %s\n", error.c_str());
      return 1;
    }
    const ReplayHeader& h = replay->header;
    o.seed = h.seed;
    o.scene = h.scene;
    o.ads = h.ads;
    o.width = h.width;
    o.height = h.height;
    o.optionArgs = h.optionArgs;
    o.bot = h.bot;
    // The replay's own end stops it, not the bot's bound.
    o.botMinutes = 1e9;
  }
  const std::string logPath = paths::StateDir() + "/fivedays.log";
  log::OpenFile(logPath);
  InstallCrashHandler(logPath);
  log::Info("assets: " + paths::AssetDir());
  std::uint64_t seed = o.seed.value_or(Random::kDefaultSeed);
  // A bot run always reports its seed, so any run can be played again.
  if (!o.seed && !o.bot.empty())
    seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000;
  Random::Seed(seed);
  names::RegisterLayers();
  RegisterAllComponents();

  // Declared before the engine, so the renderer goes before its GL context.
  std::unique_ptr<Window> window;
  Engine::Options eo;
  eo.headless = o.headless;
  Engine engine(eo);
  engine.RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
  engine.RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
  // The first scene's file is read while the window opens, and what it names starts loading.
  if (o.checkScene.empty()) {
    if (!o.headless) AddStartPrefetches(engine);
    engine.PrepareScene(o.scene);
  }

  // The sound device opens while the window does.
  std::future<std::unique_ptr<AudioDevice>> audioOpening = OpenAudioEarly(o);
  // The window before the platform: its GL context must exist before the renderer is made.
  if (!o.headless && o.checkScene.empty()) {
    window = std::make_unique<Window>();
    Window::Options wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.vsync = o.vsync && o.screenshot.empty();
    wo.fullscreen = o.fullscreen;
    wo.fpsCap = o.fpsCap;
    std::string error;
    LoadTimer t("window");
    if (!window->Create(wo, &error)) return 1;  // Create has told the player why
  }

  {
    LoadTimer t("platform");
    InstallPlatform(engine, o, window.get(), audioOpening.valid() ? audioOpening.get() : nullptr);
  }
  // Before the first frame, so nothing is ever drawn or heard with other options.
  StartOptions(engine, o, window.get());
  struct StopAtExit {
    ~StopAtExit() { StopOptions(); }
  } stopAtExit;
  if (o.view) {
    InstallSceneViewer(engine);
    FreeFlyCamera::SetNavSource([](Scene& scene, std::vector<Vec3>& triangles, std::vector<Vec3>& lines) {
      NavMeshSystem* nav = scene.System<NavMeshSystem>();
      if (!nav) return;
      NavDebugData data = nav->DebugData();
      triangles = std::move(data.triangles);
      for (const auto& path : data.agentPaths)
        for (std::size_t i = 1; i < path.size(); ++i) {
          lines.push_back(path[i - 1]);
          lines.push_back(path[i]);
        }
    });
  }

  if (!o.checkScene.empty()) return CheckScene(engine, o.checkScene);

  if (!window) Screen::Set(o.width, o.height);
  // Straight into the house, the bot's level is stored as the menu's slider would store it;
  // from the menu the bot moves the slider itself. Before the header, so a replay has it.
  if (o.botLevel && o.replay.empty() && o.scene == names::scene::kHouse) bot::StoreLevel(*o.botLevel);
  ReplayHeader header{FIVEDAYS_VERSION, seed, o.scene, o.ads, Screen::width(), Screen::height(),
                      Bytes(Settings()), Bytes(fd::Options()), o.optionArgs, o.bot};
  ReplaySession session(engine, std::move(header), std::move(replay));
  const bool replaying = !o.replay.empty();
  if (replaying || !o.record.empty()) session.PrintHashesTo(stdout);
  // The run's end: the final hash, and the recording when one was asked for.
  auto finish = [&](int code) {
    session.Finish();
    std::string why;
    if (!o.record.empty() && !session.recording().Save(o.record, &why)) {
      std::fprintf(stderr, "fivedays: %s\n", why.c_str());
      return 1;
    }
    return code;
  };

  std::string error;
  if (!engine.LoadSceneNow(o.scene, &error)) {
    std::fprintf(stderr, "fivedays: cannot load scene %d: %s\n", o.scene, error.c_str());
    return 1;
  }

  std::unique_ptr<bot::BotSession> player;
  if (!o.bot.empty()) player = std::make_unique<bot::BotSession>(*bot::ParseMode(o.bot), o.botMinutes, seed, o.botLevel);
  auto botDone = [&] {
    std::printf("%s\n", player->Summary().c_str());
    std::fflush(stdout);
    return player->ExitCode();
  };

  std::FILE* statsFile = nullptr;
  if (o.stats == "-") {
    statsFile = stdout;
  } else if (!o.stats.empty() && !(statsFile = std::fopen(o.stats.c_str(), "w"))) {
    std::fprintf(stderr, "fivedays: cannot write %s\n", o.stats.c_str());
    return 1;
  }
  struct CloseStats {
    std::FILE* f;
    ~CloseStats() {
      if (f && f != stdout) std::fclose(f);
    }
  } closeStats{statsFile};
  std::unique_ptr<FrameStats> stats;
  if (statsFile) stats = std::make_unique<FrameStats>(statsFile);

  if (!window) {
    auto before = std::chrono::steady_clock::now();
    for (int frame = 0; (o.frames < 0 || frame < o.frames) && !engine.quitRequested() && !session.finished(); ++frame) {
      if (player) player->BeforeFrame(engine);
      engine.Frame(session.BeginFrame(eo.fixedFrameTime));
      CheckTestFault();
      session.EndFrame();
      if (stats) {
        auto now = std::chrono::steady_clock::now();
        stats->AddFrame(std::chrono::duration<double>(now - before).count(), {});
        before = now;
      }
      if (player) {
        player->AfterFrame(engine);
        if (player->finished()) break;
      }
    }
    return finish(player ? botDone() : 0);
  }

  InputDevices* input = InputDevices::Get();
  auto* renderModule = engine.Module<RenderModule>();
  // The F3 overlay reads the same figures as --stats; without --stats they are gathered only
  // while it shows.
  bool overlay = o.overlay;
  if (overlay && !stats) stats = std::make_unique<FrameStats>(nullptr);
  DrawList2D overlayList;
  auto last = std::chrono::steady_clock::now();
  int lastFrame = o.frames > 0 ? o.frames : (o.screenshot.empty() ? -1 : 1);
  for (int frame = 1; !engine.quitRequested() && !session.finished(); ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) engine.RequestQuit();
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        overlay = !overlay;
        if (overlay && !stats) stats = std::make_unique<FrameStats>(nullptr);
      }
      window->HandleEvent(e);
      if (input) input->HandleEvent(e);
    }
    SyncWindowOptions(*window);
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // A screenshot run steps at the fixed frame time so its picture does not depend on speed.
    if (player) player->BeforeFrame(engine);
    std::optional<LoadTimer> firstFrame;
    if (frame == 1) firstFrame.emplace("first frame");
    engine.Frame(session.BeginFrame(o.screenshot.empty() ? dt : eo.fixedFrameTime));
    firstFrame.reset();
    CheckTestFault();
    session.EndFrame();
    if (player) {
      player->AfterFrame(engine);
      if (player->finished()) break;
    }
    // Drawn before the last frame's screenshot too, so the picture shows what the player saw.
    if (overlay && renderModule && stats) {
      BuildStatsOverlay(stats->summary(), overlayList);
      renderModule->renderer().DrawOverlays({&overlayList});
    }
    if (frame == lastFrame) {
      if (!o.screenshot.empty()) {
        if (!SaveScreenshot(o.screenshot, &error)) {
          std::fprintf(stderr, "fivedays: cannot write %s: %s\n", o.screenshot.c_str(), error.c_str());
          return 1;
        }
        log::Info("wrote " + o.screenshot);
      }
      window->Swap();  // a run of N frames presents all N
      break;
    }
    window->Swap();
    if (stats) stats->AddFrame(dt, renderModule ? renderModule->renderer().lastFrame() : RenderStats{});
  }
  LoadTimer t("tear down");
  return finish(player ? botDone() : 0);
}

}  // namespace fd::app
