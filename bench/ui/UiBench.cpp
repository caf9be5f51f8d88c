// A full-HD UI frame: 50 widgets (20 buttons, 10 sliders, 10 toggles, 10 images) and 20
// labels on a 1920 x 1080 reference canvas, one label rewritten every frame like the FPS
// counter. Layout and draw-list building alone, the whole headless frame, and (when an
// offscreen GL window opens) the rendered frame against the same frame without the UI.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Gl.h"
#include "platform/render/Render.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"

using namespace fd;

namespace {

// Both anchors collapse to one point, so the rectangle's size comes from size alone and not from
// the parent. Use it after CreateObject, as it adds the RectTransform itself.
RectTransform* Place(SceneObject* o, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// The opposite of Place: the anchors span the whole parent and sizeDelta adds nothing, so the
// rectangle follows its parent's size. Used for the slider's areas and fill.
RectTransform* Stretch(SceneObject* o) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  return rt;
}

// Borrowed pointer to the label that is rewritten each frame. It stays null when the world has no
// UI, which Frame tests.
struct Hud {
  Text* fps = nullptr;
};

// Builds everything under one canvas, parents before children, and hands back the first label so
// the benchmarks can change its text.
Hud MakeHud(Scene& s) {
  Hud hud;
  SceneObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  for (int i = 0; i < 20; ++i) {  // buttons: a rounded picture each
    SceneObject* b = s.CreateObject("Button" + std::to_string(i), canvas);
    // Steps across the width from 0.1 to 0.86. On 1920 units a step of 0.04 is 76.8, so the
    // 70-wide buttons do not overlap.
    Place(b, {0.1f + 0.04f * i, 0.9f}, {0, 0}, {70, 70});
    auto* img = b->AddComponent<Image>();
    img->picture.name = "rounded";
    img->color = {0.2f, 0.2f, 0.25f, 0.8f};
    b->AddComponent<Button>();
  }
  for (int i = 0; i < 10; ++i) {  // sliders: track, fill and handle
    SceneObject* sl = s.CreateObject("Slider" + std::to_string(i), canvas);
    // Rows go down from 0.75 to 0.30. A step of 0.05 is 54 of 1080 units, more than the 24 of a
    // track.
    Place(sl, {0.25f, 0.75f - 0.05f * i}, {0, 0}, {500, 24});
    sl->AddComponent<Image>()->color = {0.1f, 0.1f, 0.1f, 0.9f};
    auto* slider = sl->AddComponent<Slider>();
    SceneObject* fillArea = s.CreateObject("Fill Area", sl);
    Stretch(fillArea);
    SceneObject* fill = s.CreateObject("Fill", fillArea);
    slider->fillRect.Reset(Stretch(fill));
    fill->AddComponent<Image>()->color = {0.7f, 0.1f, 0.1f, 1};
    SceneObject* handleArea = s.CreateObject("Handle Area", sl);
    Stretch(handleArea);
    SceneObject* handle = s.CreateObject("Handle", handleArea);
    auto* hrt = handle->AddComponent<RectTransform>();
    hrt->sizeDelta = {30, 10};
    slider->handleRect.Reset(hrt);
    handle->AddComponent<Image>()->picture.name = "knob";
    // Comes after fillRect and handleRect are assigned. The values run from 0 to 0.9, so the ten
    // sliders all show different positions.
    slider->SetValue(0.1f * i);
  }
  for (int i = 0; i < 10; ++i) {  // toggles: box and checkmark
    SceneObject* t = s.CreateObject("Toggle" + std::to_string(i), canvas);
    Place(t, {0.6f, 0.75f - 0.05f * i}, {0, 0}, {40, 40});
    t->AddComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    auto* toggle = t->AddComponent<Toggle>();
    SceneObject* check = s.CreateObject("Checkmark", t);
    Place(check, {0.5f, 0.5f}, {0, 0}, {28, 28});
    auto* mark = check->AddComponent<Image>();
    mark->picture.name = "dot";
    toggle->graphic.Reset(mark);
    // Even ones are on, so five toggles are on and five off.
    toggle->SetIsOn(i % 2 == 0);
  }
  for (int i = 0; i < 10; ++i) {  // images, one a radial bar
    SceneObject* im = s.CreateObject("Image" + std::to_string(i), canvas);
    Place(im, {0.8f, 0.1f + 0.08f * i}, {0, 0}, {64, 64});
    auto* img = im->AddComponent<Image>();
    img->picture.name = i == 0 ? "ring" : "circle";
    if (i == 0) {
      img->fillMethod = FillMethod::Radial;
      img->fillAmount = 0.6f;
    }
  }
  const char* lines[] = {"Find a way out. Don't let her catch you.", "Day 1", "Last Day", "I can't escape.",
                         "Screwdriver", "Opacity 0.5", "Sensitivity 1.0", "Pause"};
  for (int i = 0; i < 20; ++i) {
    SceneObject* l = s.CreateObject("Label" + std::to_string(i), canvas);
    Place(l, {0.5f, 0.05f + 0.045f * i}, {0, 0}, {900, 40});
    auto* text = l->AddComponent<Text>();
    // Eight strings over twenty labels: the first four appear three times, the rest twice.
    text->text = lines[i % 8];
    // Sizes cycle through 24, 30 and 36, so the text is not all laid out at one size.
    text->fontSize = 24 + (i % 3) * 6;
    text->alignment = TextAlignment::Center;
    if (i == 0) hud.fps = text;
  }
  return hud;
}

// One engine with one active scene, set up outside the timed loops. The two constructor flags
// choose whether the UI is there and whether a window is tried.
struct World {
  std::filesystem::path home;
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  Hud hud;

  World(bool withUi, bool rendered) {
    home = std::filesystem::temp_directory_path() / "fivedays-uibench";
    std::filesystem::create_directories(home);
    paths::SetHome(home.string());
    GameClock().Reset();
    Engine::Options eo;
    if (rendered) {
      window = std::make_unique<Window>();
      Window::Options wo;
      wo.width = 1920;
      wo.height = 1080;
      wo.vsync = false;
      if (!window->Create(wo)) window.reset();
    } else {
      Screen::Set(1920, 1080);
    }
    // Follows the window that really exists, not the flag: when Create fails the world still runs,
    // but headless, and the caller has to check window.
    eo.headless = !window;
    engine = std::make_unique<Engine>(eo);
    engine->AddModule(std::make_unique<InputDevices>(false));
    if (window) {
      RegisterRenderComponents(Types());
      InstallRender(*engine, window.get());
    }
    if (withUi) InstallUi(*engine);
    RegisterUiComponents(Types());
    auto s = engine->NewScene(1);
    if (withUi) hud = MakeHud(*s);
    engine->SetActiveScene(std::move(s));
    // One step before any timing, so work done only on the first frame stays out of the
    // measurements.
    engine->Step();
  }
  ~World() {
    // The engine goes before the window, because the renderer installed in it was given the
    // window's pointer.
    engine.reset();
    window.reset();
    paths::SetHome("");
  }
  void Frame(int i) {
    // Changes the text on each call, so the label cannot be reused from the frame before. The
    // modulo keeps the number to three digits at most: 1234 gives "FPS: 234".
    if (hud.fps) hud.fps->text = "FPS: " + std::to_string(i % 1000);
    engine->Step();
    if (window) {
      // Wait for the GPU (llvmpipe): otherwise the clock stops before any pixel is drawn.
      glFinish();
      window->Swap();
    }
  }
};

void BM_UiLayoutAndDrawList(benchmark::State& state) {
  World w(true, false);
  UiSystem* ui = w.engine->activeScene()->System<UiSystem>();
  int i = 0;
  for (auto _ : state) {
    // No null check is needed as this world is made with the UI. The text changes before Build, so
    // each iteration includes a changed label.
    w.hud.fps->text = "FPS: " + std::to_string(i++ % 1000);
    ui->Build();
    benchmark::DoNotOptimize(ui->drawList()->vertices.data());
  }
  // Read after the loop, so the counters describe the last built frame and are not sums over
  // iterations.
  const DrawList2D& list = *ui->drawList();
  state.counters["elements"] = ui->stats().elements;
  state.counters["graphics"] = ui->stats().graphics;
  state.counters["vertices"] = static_cast<double>(list.vertices.size());
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_UiLayoutAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_UiHeadlessFrame(benchmark::State& state) {
  // Input pass, layout and drawing, inside a whole engine frame.
  World w(true, false);
  int i = 0;
  // The world is built before the loop, so only the frames are timed.
  for (auto _ : state) w.Frame(i++);
}
BENCHMARK(BM_UiHeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderedFrame(benchmark::State& state) {
  // Arg 0: no UI (clear and swap only); 1: the UI drawn over it. Full HD, offscreen GL.
  World w(state.range(0) == 1, true);
  // Without a window the world would be headless, and its times would pass for rendered ones, so
  // the run is skipped.
  if (!w.window) {
    state.SkipWithError("no GL window (run with SDL_VIDEODRIVER=offscreen)");
    return;
  }
  int i = 0;
  for (auto _ : state) w.Frame(i++);
}
// Both cases share everything but the UI, so the difference between their times is the cost of the
// UI.
BENCHMARK(BM_RenderedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
