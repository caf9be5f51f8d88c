// Options taking effect in the real game: the command line, the house's camera and look, the
// bindings, the sound mixer and the final picture, and a run that an empty options file
// leaves exactly as it was.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/OptionHooks.h"
#include "names/Names.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/GameOptions.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "player/InputController.h"
#include "player/OptionsScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "app/Platform.h"
#include "player/PlayerController.h"
#include "player/PlayerOptions.h"
#include "tests/platform/audio/LoopbackWorld.h"
#include "tests/platform/render/RenderFixture.h"
#include "tests/game/frontend/MenuKit.h"
#include "tests/support/GameWorld.h"

using namespace fd;
namespace fs = std::filesystem;

namespace {

// A home folder of a test's own in the temporary folder, gone when the test ends.
struct ScratchHome {
  fs::path path;
  // The process id in the name keeps two test processes running at once out of each other's
  // folders. Within one process the name alone tells homes apart, so two alive together need
  // different names.
  explicit ScratchHome(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    // Clears what an interrupted process with the same id may have left. The folder itself is not
    // created here.
    fs::remove_all(path);
  }
  ~ScratchHome() {
    // The error_code form does not report a failed removal by throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Starts the options over an options file in the world's home, as the game does at start.
class OptionsRun {
 public:
  // The arguments come in the bare "key=value" form, without the "--option" that the command line
  // puts before them. StartOptions is handed the address of store_, which the initializer list has
  // already built from the home folder.
  OptionsRun(Engine& engine, const fs::path& home, std::vector<std::string> args = {}, Window* window = nullptr)
      : store_((home / "config" / "options.txt").string()) {
    // The definitions come first, because both the arguments and the stored values name options by
    // key.
    app::DefineOptions();
    app::Options o;
    o.optionArgs = std::move(args);
    app::StartOptions(engine, o, window, &store_);
  }
  // StopOptions runs in the destructor's body, while store_ is still alive, since members go only
  // after the body ends. GameOptions is one object for the whole process, so it is cleared here to
  // keep this run's values out of the next test.
  ~OptionsRun() {
    app::StopOptions();
    GameOptions::Get().Clear();
  }
  // Tests take the path from here and open a second SettingsStore on it, which shows what is on
  // disk and not just what this run holds in memory.
  SettingsStore& store() { return store_; }

 private:
  SettingsStore store_;
};

// The house and its player, for tests of options in play. Wake is an explicit call and not a
// SetUp, so a test can measure the house before it starts an OptionsRun. That run is a local of
// the test body, so it ends before the fixture lets go of the world.
class HouseOptions : public testing::Test {
 protected:
  void Wake() {
    world = test::MakeGameWorld();
    std::string error;
    player = test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    // The Wife is switched off so that she takes no part while a test feeds its input and compares
    // the player's movements.
    if (SceneObject* wife = world->scene().Find("Wife")) wife->SetActive(false);
    world->Step();
  }
  VirtualDevices& keys() { return InputDevices::Get()->virtualDevices(); }

  std::unique_ptr<test::TestWorld> world;
  // Points into the scene that world holds, so it must not be used once world is gone.
  SceneObject* player = nullptr;
};

}  // namespace

TEST(OptionArgs, AreCheckedAtStartAndRepeatable) {
  // Parse checks keys and values against the defined options, so they must exist before the first
  // call.
  app::DefineOptions();
  std::string error;
  auto o = app::Parse({"--option", "fov=90", "--option", "captions=on", "--option", "key_pick_up=<Keyboard>/f"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->optionArgs.size(), 3u);
  // Bad arguments paired with a fragment of the expected message. They fail for different reasons:
  // an unknown key, a number out of range, a missing "=", nothing after the flag, a word that is
  // not among the choices, and a pad path given to a keyboard binding.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {{{"--option", "zoom=2"}, "unknown option 'zoom'"},
               {{"--option", "fov=200"}, "from 60 to 110"},
               {{"--option", "fov"}, "KEY=VALUE"},
               {{"--option"}, "KEY=VALUE"},
               {{"--option", "caption_size=huge"}, "small, medium, large"},
               {{"--option", "key_pick_up=<Gamepad>/buttonSouth"}, "not a key"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(app::Parse(c.args, &error)) << c.args.back();
    // Looks for a fragment rather than the whole message, so the text around it may change without
    // breaking the test.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_NE(app::Usage().find("caption_size"), std::string::npos) << "--help lists the keys";
}

// Runs the built game as a separate process, so the exit status and the files left behind are the
// real ones. Headless mode needs no display, and the frame limit makes the good run end by itself.
TEST(OptionArgs, TheGameRefusesABadOneWithStatusTwoAndSavesNoGoodOne) {
  fs::path home = fs::temp_directory_path() / ("fd-optargs-" + std::to_string(::getpid()));
  fs::remove_all(home);
  std::string bin = FIVEDAYS_BINARY;
  std::string quiet = " >/dev/null 2>&1";
  int bad = std::system((bin + " --headless --frames 1 --home " + home.string() + " --option fov=500" + quiet).c_str());
  // std::system returns a wait status and not the exit code. On Linux an exit with 2 arrives as
  // 512, and WEXITSTATUS turns it back into 2.
  EXPECT_EQ(WEXITSTATUS(bad), 2);
  int good = std::system(
      (bin + " --headless --frames 2 --home " + home.string() + " --option fov=90 --option captions=on" + quiet).c_str());
  EXPECT_EQ(WEXITSTATUS(good), 0);
  // Both runs used the same home, so the missing file speaks for the refused run as well as the
  // accepted one.
  EXPECT_FALSE(fs::exists(home / "config" / "options.txt")) << "a run's options are never saved";
  fs::remove_all(home);
}

TEST_F(HouseOptions, FieldOfViewReachesThePlayerCameraOnly) {
  Wake();
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // The option is expected to act on the camera with the main camera tag, so the test first makes
  // sure this is that camera.
  ASSERT_EQ(cam->gameObject().tag, names::tag::kMainCamera);
  // Taken before any options run exists. The same matrix is compared again after the run has
  // ended, to show that stopping takes the override away.
  Mat4 before = cam->projectionMatrix(16.0f / 9.0f);
  {
    OptionsRun run(world->engine(), world->home());
    EXPECT_EQ(cam->effectiveFieldOfView(), opt::kDefaultFov) << "the default is the house camera's own";
    GameOptions::Get().SetNumber(opt::kFov, 100);
    Mat4 wide = cam->projectionMatrix(16.0f / 9.0f);
    // Built from the camera's own clip planes and the same aspect ratio, so the angle of 100
    // degrees is the one thing under test.
    Mat4 expect = Mat4::Perspective(100, 16.0f / 9.0f, cam->nearClipPlane, cam->farClipPlane);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(wide.m[i], expect.m[i]);
    // A cutscene's camera (untagged, like the house's) keeps its own.
    Camera* other = world->scene().CreateObject("cutscene")->AddComponent<Camera>();
    EXPECT_EQ(other->effectiveFieldOfView(), other->fieldOfView);
    // A second store on the same path reads the file afresh, so finding 100 proves that the change
    // was written out at once and not merely remembered.
    SettingsStore reread(run.store().path());
    EXPECT_EQ(reread.GetInt(opt::kFov), 100);
  }
  // The inner block has closed by now, so the OptionsRun destructor has already stopped the
  // options.
  Mat4 after = cam->projectionMatrix(16.0f / 9.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.m[i], before.m[i]);
}

TEST_F(HouseOptions, InvertYFlipsTheLookOfMouseAndPad) {
  Wake();
  OptionsRun run(world->engine(), world->home());
  PlayerController* pc = player->GetComponent<PlayerController>();
  // Feeds five frames of upward look from the chosen device and returns how far MouseY moved. Up
  // is a positive y on the stick but a negative y for the mouse, hence the opposite signs.
  auto pitchChange = [&](bool pad) {
    float before = pc->cameraSettings.MouseY;
    for (int i = 0; i < 5; ++i) {
      if (pad) keys().SetRightStick({0, 0.8f});
      else keys().MoveMouse({0, -20});  // up the screen
      world->Step();
    }
    // A stick keeps its position until it is set again, so it is centred here or it would go on
    // turning the view in the next measurement. For the mouse this changes nothing. The extra
    // frame counts in the result.
    keys().SetRightStick({0, 0});
    world->Step();
    return pc->cameraSettings.MouseY - before;
  };
  keys().SetGamepadPresent(true);
  for (bool pad : {false, true}) {
    // Set explicitly, because the first pass leaves the flag on and the second must start from the
    // normal direction.
    GameOptions::Get().SetFlag(opt::kInvertY, false);
    float normal = pitchChange(pad);
    GameOptions::Get().SetFlag(opt::kInvertY, true);
    float inverted = pitchChange(pad);
    // Without this lower limit, a look that never moved would pass the next check, since 0 equals
    // -0.
    EXPECT_GT(std::fabs(normal), 0.5f) << (pad ? "pad" : "mouse");
    // The tolerance is five percent of the normal movement: for a normal change of 10, the
    // inverted one must lie between -10.5 and -9.5.
    EXPECT_NEAR(inverted, -normal, std::fabs(normal) * 0.05f) << (pad ? "pad" : "mouse");
  }
}

TEST_F(HouseOptions, PadLookSpeedScalesTheTurnAndDeadZoneReachesThePads) {
  Wake();
  // The dead zone goes in as a start argument, so this also shows that arguments reach the input
  // devices without a later change.
  OptionsRun run(world->engine(), world->home(), {"pad_dead_zone=0.3"});
  EXPECT_FLOAT_EQ(InputDevices::Get()->stickDeadZone(), 0.3f);
  PlayerController* pc = player->GetComponent<PlayerController>();
  keys().SetGamepadPresent(true);
  // Holds the stick at 0.8, well beyond the dead zone of 0.3, for five frames and returns the
  // change in MouseX, including the frame after the stick is centred.
  auto turn = [&] {
    float before = pc->cameraSettings.MouseX;
    for (int i = 0; i < 5; ++i) {
      keys().SetRightStick({0.8f, 0});
      world->Step();
    }
    keys().SetRightStick({0, 0});
    world->Step();
    return pc->cameraSettings.MouseX - before;
  };
  float normal = turn();
  GameOptions::Get().SetNumber(opt::kPadLookSpeed, 2);
  // The second turn repeats the same input at speed 2. The dead zone is the same in both, so the
  // ratio shows the speed alone.
  EXPECT_NEAR(turn(), 2 * normal, std::fabs(normal) * 0.05f);
}

TEST_F(HouseOptions, AReboundKeyDrivesItsActionAndTheOldKeyNoLonger) {
  Wake();
  OptionsRun run(world->engine(), world->home());
  InputController* input = player->GetComponent<InputController>();
  ASSERT_NE(input, nullptr);
  // Takes a pointer to the InputController method to ask, so one helper serves both actions. The
  // query is read in the frame of the press, before the release, and the frame after the release
  // lets the next call count as a new press.
  auto pressed = [&](Key k, auto query) {
    keys().PressKey(k);
    world->Step();
    bool on = (input->*query)();
    keys().ReleaseKey(k);
    world->Step();
    return on;
  };
  EXPECT_TRUE(pressed(Key::E, &InputController::Interact));
  // Rebound while the player's actions are live: it holds from the next press.
  ASSERT_TRUE(GameOptions::Get().SetText("key_pick_up", "<Keyboard>/f"));
  EXPECT_TRUE(pressed(Key::F, &InputController::Interact));
  EXPECT_FALSE(pressed(Key::E, &InputController::Interact));
  // A key the game reads itself follows its binding too.
  ASSERT_TRUE(GameOptions::Get().SetText("key_use", "<Keyboard>/u"));
  EXPECT_TRUE(pressed(Key::U, &InputController::UseItem));
  EXPECT_FALSE(pressed(Key::Space, &InputController::UseItem));
  // Each slot resets on its own, and the prompt names what is bound.
  EXPECT_EQ(BoundLabel("key_pick_up"), "F");
  // Resets one key and leaves key_use alone; the last check below still finds U there.
  GameOptions::Get().Reset("key_pick_up");
  EXPECT_EQ(BoundLabel("key_pick_up"), "E");
  EXPECT_TRUE(pressed(Key::E, &InputController::Interact));
  EXPECT_EQ(BoundLabel("key_use"), "U");
}

// The prompts on screen name the bound keys, and the keys they name are the ones that act.
TEST_F(HouseOptions, PromptsNameTheBoundKeysAndFollowARebindingAtOnce) {
  Wake();
  OptionsRun run(world->engine(), world->home());
  GameOptions& o = GameOptions::Get();
  SceneObject* trap = world->scene().Find("TrapCanvas");
  ASSERT_NE(trap, nullptr);
  SceneObject* overlay = nullptr;
  SceneObject* release = nullptr;
  // The two are picked from the canvas's children by name, since the test has to switch them on
  // itself before it can read them.
  for (SceneObject* c : trap->children()) {
    if (c->name == "TrapOverlay") overlay = c;
    if (c->name == "ReleaseButton") release = c;
  }
  ASSERT_TRUE(overlay && release);
  overlay->SetActive(true);
  release->SetActive(true);
  world->Step();
  Text* caption = nullptr;
  for (SceneObject* c : overlay->children())
    if (c->name == "Caption") caption = c->GetComponent<Text>();
  Text* label = release->GetComponentInChildren<Text>();
  ASSERT_TRUE(caption && label);
  // As shipped, the prompts read as they always did.
  EXPECT_EQ(caption->text, "Caught in a trap! Press F (pad RB) or tap to break free");
  EXPECT_EQ(label->text, "Break free [F]");
  int clicks = 0;
  // The key and the pad button act through the button's own click, so a listener added here counts
  // them alike.
  release->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  auto tap = [&](Key k) {
    keys().PressKey(k);
    world->Step();
    keys().ReleaseKey(k);
    world->Step();
  };
  ASSERT_TRUE(o.SetText("key_release", "<Keyboard>/g"));
  ASSERT_TRUE(o.SetText("pad_release", "<Gamepad>/leftShoulder"));
  // No frame is stepped between the rebinding and this check: the text must already have changed
  // when SetText returns.
  EXPECT_EQ(caption->text, "Caught in a trap! Press G (pad LB) or tap to break free");
  EXPECT_EQ(label->text, "Break free [G]");
  tap(Key::F);
  // F was the shipped key. A count of 0 shows that the old binding is gone and not just joined by
  // the new one.
  EXPECT_EQ(clicks, 0) << "the old key no longer breaks free";
  tap(Key::G);
  EXPECT_EQ(clicks, 1);
  keys().SetGamepadPresent(true);
  keys().PressButton(GamepadButton::LeftShoulder);
  world->Step();
  keys().ReleaseButton(GamepadButton::LeftShoulder);
  world->Step();
  // One click came from G and one from the left shoulder button.
  EXPECT_EQ(clicks, 2);
  // The trap's prompts are put away before the test goes on to the hiding place.
  overlay->SetActive(false);
  release->SetActive(false);

  // Leaving a hiding place: the button says which keys leave too.
  SceneObject* exitHide = nullptr;
  for (SceneObject* c : world->scene().Find("HUD")->children())
    if (c->name == "ExitHideButton") exitHide = c;
  ASSERT_NE(exitHide, nullptr);
  exitHide->SetActive(true);
  world->Step();
  Text* leaveKeys = nullptr;
  for (SceneObject* c : exitHide->children())
    if (c->name == "Keys") leaveKeys = c->GetComponent<Text>();
  ASSERT_NE(leaveKeys, nullptr);
  EXPECT_EQ(leaveKeys->text, "Escape / pad Y");
  // This prompt draws on two options: the keyboard part follows key_leave and the pad part follows
  // pad_use, so both are changed to see the whole text move.
  o.SetText("key_leave", "<Keyboard>/q");
  o.SetText("pad_use", "<Gamepad>/buttonEast");
  EXPECT_EQ(leaveKeys->text, "Q / pad B");
  exitHide->SetActive(false);

  // Pausing: the rebound key pauses and resumes, the old one no longer, and the pause screen
  // names it.
  ASSERT_TRUE(o.SetText("key_pause", "<Keyboard>/o"));
  tap(Key::P);
  // Pausing shows as a time scale of 0 and play as 1. P was the shipped key, so the scale must
  // still be 1 here.
  EXPECT_EQ(GameClock().timeScale, 1.0f);
  tap(Key::O);
  ASSERT_EQ(GameClock().timeScale, 0.0f);
  SceneObject* pauseKeys = world->scene().Find("ResumeKeys");
  ASSERT_NE(pauseKeys, nullptr);
  // Only the keyboard binding was changed, so the pad half of the line still says Start.
  EXPECT_EQ(pauseKeys->GetComponent<Text>()->text, "O or pad Start: resume");
  // Input is still read while the time scale is 0; otherwise the same key could not resume.
  tap(Key::O);
  EXPECT_EQ(GameClock().timeScale, 1.0f);
}

// Works on the definitions alone, with no options run. That is why the test clears the shared
// GameOptions itself at the end.
TEST(Bindings, AKeyBoundTwiceOnOneDeviceIsAConflict) {
  app::DefineOptions();
  GameOptions& o = GameOptions::Get();
  EXPECT_TRUE(BindingConflicts("key_pick_up").empty());
  ASSERT_TRUE(o.SetText("key_pick_up", "<Keyboard>/c", false));
  auto clash = BindingConflicts("key_pick_up");
  // C is the shipped key of key_drop. The list holds just that other option and not the one asked
  // about.
  ASSERT_EQ(clash.size(), 1u);
  EXPECT_STREQ(clash[0]->key, "key_drop");
  // The pad's buttons are another device: its drop on B clashes with nothing on the keyboard.
  EXPECT_TRUE(BindingConflicts("pad_drop").empty());
  o.Clear();
}

TEST(SoundOptions, VolumesReachTheSourcesGainsInTheLoopbackMixer) {
  test::LoopbackWorld w;
  w.Empty();
  SoundSource& music = w.Source({0, 0, 1}, test::ToneClip("options-tone", 440, 2.0));
  music.category = SoundCategory::Music;
  // The tone lasts two seconds and loops, so its end cannot fall inside a measurement and lower
  // the level.
  music.loop = true;
  music.Play();
  w.Step();
  // The level before any options run exists. The later checks divide by it, so the loudness of the
  // tone itself does not matter.
  double full = test::Rms(w.Step(3));
  OptionsRun run(w.world().engine(), w.world().home(), {"music_volume=0.5"});
  // The output of this step is thrown away, so that the new volume is in force before the measured
  // steps begin.
  w.Step();
  EXPECT_NEAR(test::Rms(w.Step(3)) / full, 0.5, 0.01);
  GameOptions::Get().SetNumber(opt::kEffectsVolume, 0);  // another category: no change
  w.Step();
  EXPECT_NEAR(test::Rms(w.Step(3)) / full, 0.5, 0.01);
  GameOptions::Get().SetNumber(opt::kMasterVolume, 0.5f);
  w.Step();
  // The master volume multiplies the category's own: 0.5 times 0.5 leaves a quarter of the full
  // level.
  EXPECT_NEAR(test::Rms(w.Step(3)) / full, 0.25, 0.01);
}

TEST(PictureOptions, BrightnessChangesTheFinalPixels) {
  test::RenderFixture f(160, 90);
  if (!f.hasWindow()) GTEST_SKIP() << "no GL window here";
  f.Build([](Scene& s) {
    // A dim grey picture: brightness lifts it (black would stay black).
    s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
  });
  f.Step(1);
  // Measured with no options run, as the level that the brighter frame is compared with.
  float normal = test::MeanLuma(f.Frame(), 0, 0, 160, 90);
  {
    // Declared before the run, so it is destroyed after it: the options stop first and the folder
    // is removed afterwards.
    ScratchHome home("fd-bright");
    OptionsRun run(f.engine(), home.path, {"brightness=1.8"}, f.window());
    EXPECT_FLOAT_EQ(QualitySettings::brightness(), 1.8f);
    f.Step(1);
    EXPECT_GT(test::MeanLuma(f.Frame(), 0, 0, 160, 90), normal + 5);
    GameOptions::Get().Reset(opt::kBrightness);
  }
  EXPECT_FLOAT_EQ(QualitySettings::brightness(), 1.0f);
}

// The 3D resolution is the player's: saved when changed, read back at the next start, and
// the frame's scene picture follows it while the window keeps its size.
TEST(PictureOptions, RenderScaleIsSavedRestoredAndSizesTheScenePicture) {
  test::RenderFixture f(160, 90);
  if (!f.hasWindow()) GTEST_SKIP() << "no GL window here";
  f.Build([](Scene& s) { s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0.2f, 0.2f, 0.2f, 1}; });
  // The folder is handled by hand here because it must outlast the first run and still hold its
  // file when the second one starts.
  const fs::path home = fs::temp_directory_path() / ("fd-scale-" + std::to_string(::getpid()));
  fs::remove_all(home);
  {
    OptionsRun run(f.engine(), home, {}, f.window());
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 1.0f);
    GameOptions::Get().SetNumber(opt::kRenderScale, 0.75f);
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.75f);
    EXPECT_FLOAT_EQ(SettingsStore(run.store().path()).GetFloat(opt::kRenderScale), 0.75f) << "saved on change";
  }
  EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 1.0f) << "a stopped run leaves the full size";
  {
    OptionsRun run(f.engine(), home, {}, f.window());
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.75f) << "read back at the next start";
    f.Step(1);
    // The statistics belong to the last drawn frame, hence the step above. The width is 160 times
    // 0.75, which is 120; the height is 90 times 0.75, or 67.5, and is expected as 68.
    EXPECT_EQ(LastFrameRenderStats().sceneWidth, 120);
    EXPECT_EQ(LastFrameRenderStats().sceneHeight, 68);
    // The finished frame still has the window's width, so only the scene picture inside it was
    // made smaller.
    EXPECT_EQ(f.Frame().width, 160);
  }
  fs::remove_all(home);
}

namespace {

// One scripted run of the house from a seed: walk, look, crouch and use, with the Wife about;
// the player's and the Wife's poses every tenth frame.
std::vector<float> RecordedRun(bool emptyOptionsFile) {
  // The seed is set before the world is built, so random draws made while building or loading also
  // repeat from run to run.
  Random::Seed(20261224);
  auto world = test::MakeGameWorld();
  // Declared after the world, so it is destroyed first and the options stop while the engine still
  // exists.
  std::unique_ptr<OptionsRun> options;
  if (emptyOptionsFile) {
    fs::path file = world->home() / "config" / "options.txt";
    SettingsStore(file.string()).DeleteAll();  // a good file with no values in it
    // Without this check a missing file would go unnoticed, and the run would no longer test an
    // empty one.
    EXPECT_TRUE(fs::exists(file));
    options = std::make_unique<OptionsRun>(world->engine(), world->home());
  }
  std::vector<float> trace;
  SceneObject* player = test::LoadHouseAndWake(*world);
  // The empty trace fails the caller's size check, so a house that did not load cannot pass as two
  // equal runs.
  if (!player) return trace;
  VirtualDevices& keys = InputDevices::Get()->virtualDevices();
  PlayerController* pc = player->GetComponent<PlayerController>();
  for (int frame = 0; frame < 900; ++frame) {
    // W is held in frames 0 to 299 and again in 501 to 699, which gives a walk, a rest and a
    // second walk.
    keys.SetKey(Key::W, frame < 300 || (frame > 500 && frame < 700));
    // Frames 100 to 399 move the mouse. Sideways it goes 6 a frame for 150 frames, then -4 for
    // 150, a net 300. Vertically, 100 frames of 2 and 200 of -1 cancel out, so the pitch wobbles
    // without drifting.
    if (frame >= 100 && frame < 400) keys.MoveMouse({frame < 250 ? 6.0f : -4.0f, frame % 3 == 0 ? 2.0f : -1.0f});
    // The condition holds for a single frame and the next pass releases the key, so these are
    // short taps.
    keys.SetKey(Key::LeftCtrl, frame == 350 || frame == 450);
    keys.SetKey(Key::Space, frame == 320 || frame == 600);
    world->Step();
    if (frame % 10) continue;
    Vec3 p = player->position();
    // Five numbers for the player, and three more for the Wife when she is found, make eight a
    // sample. Sampling every tenth of 900 frames gives 90 samples, or 720 numbers with her in all
    // of them.
    trace.insert(trace.end(), {p.x, p.y, p.z, pc->cameraSettings.MouseX, pc->cameraSettings.MouseY});
    if (SceneObject* wife = world->scene().Find("Wife")) {
      Vec3 w = wife->position();
      trace.insert(trace.end(), {w.x, w.y, w.z});
    }
  }
  return trace;
}

}  // namespace

namespace {

// Hands the window what the display did (a fullscreen switch arrives as size events).
void PumpWindow(Window& window, int wantW, int wantH) {
  // Tries up to 100 times with a 10 ms sleep, about a second in all, and stops early once the size
  // fits. It reports nothing if the time runs out; the caller's own size checks do that.
  for (int i = 0; i < 100 && (window.drawableWidth() != wantW || window.drawableHeight() != wantH); ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) window.HandleEvent(e);
    SDL_Delay(10);
  }
}

}  // namespace

// Under the tests' offscreen driver and, checked by hand, under a real X server (Xvfb):
//   SDL_VIDEODRIVER=x11 DISPLAY=:N options_tests --gtest_filter='WindowOptions.*'
TEST(WindowOptions, VsyncAndFullscreenApplyLiveToTheWindow) {
  test::RenderFixture f(640, 360);
  if (!f.hasWindow()) GTEST_SKIP() << "no GL window here";
  Window& window = *f.window();
  ScratchHome home("fd-window");
  OptionsRun run(f.engine(), home.path, {}, &window);
  GameOptions& o = GameOptions::Get();
  // A software X server may have no swap control at all; then there is nothing to switch.
  bool swapControl = SDL_GL_SetSwapInterval(1) == 0;
  o.SetFlag(opt::kVsync, false);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  o.SetFlag(opt::kVsync, true);
  // Tests for anything but 0 and not for exactly 1, because SDL reports adaptive vsync as -1.
  if (swapControl) EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
  else std::fprintf(stderr, "this GL has no swap control: vsync on cannot be seen here\n");
  // Switched off a second time, so the change from on to off is seen as well as the first setting.
  o.SetFlag(opt::kVsync, false);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

  SDL_DisplayMode desk{};
  // SDL returns a negative index when it cannot tell the window's display; max then falls back to
  // display 0.
  ASSERT_EQ(SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window.sdlWindow())), &desk), 0);
  o.SetFlag(opt::kFullscreen, true);
  PumpWindow(window, desk.w, desk.h);
  EXPECT_TRUE(window.fullscreen());
  EXPECT_TRUE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(window.drawableWidth(), desk.w);
  EXPECT_EQ(window.drawableHeight(), desk.h);
  EXPECT_EQ(Screen::width(), desk.w) << "the game lays out for the new size";
  o.SetFlag(opt::kFullscreen, false);
  PumpWindow(window, 640, 360);
  EXPECT_FALSE(window.fullscreen());
  // The desktop flag includes the bit of SDL's plain fullscreen flag, so a zero result rules out
  // both kinds.
  EXPECT_FALSE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(window.drawableWidth(), 640);
  EXPECT_EQ(window.drawableHeight(), 360);

  // F11 in the window is written back into the option.
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  // The event goes straight to the window, which switches itself without touching the option.
  // SyncWindowOptions then carries the window's state back, the opposite way to the SetFlag calls
  // above.
  window.HandleEvent(f11);
  app::SyncWindowOptions(window);
  EXPECT_TRUE(o.Flag(opt::kFullscreen));
  o.SetFlag(opt::kFullscreen, false);
  EXPECT_FALSE(window.fullscreen());
}

TEST(DefaultOptions, AnEmptyOptionsFileChangesNothingInARecordedRun) {
  std::vector<float> plain = RecordedRun(false);
  std::vector<float> withFile = RecordedRun(true);
  // Even with no Wife in any sample, 90 samples of five numbers make 450, so a full run clears
  // this limit and one cut short by a failed load does not.
  ASSERT_GT(plain.size(), 400u);
  ASSERT_EQ(plain.size(), withFile.size());
  // The comparison is exact, with no tolerance: a small difference in one frame would grow over
  // the run. ASSERT stops at the first sample that differs, which is the useful one.
  for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], withFile[i]) << "sample " << i;
  // The run went somewhere: the player walked and turned.
  EXPECT_NE(plain[0], plain[plain.size() - 8]);
}

// ---- the options screen --------------------------------------------------------------------

namespace {

// An options screen alone in a small scene, opened over a fresh options file. Tests drive it with
// virtual devices and read the result from the screen, from GameOptions or from the saved file.
class OptionsScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    world = test::MakeGameWorld();
    world->Build([&](Scene& s) {
      SceneObject* o = s.CreateObject("Options");
      screen = o->AddComponent<OptionsScreen>();
      screen->onClose.AddListener([this] { ++closed; });
    });
    // The options start before the screen opens, so the rows have defined options and loaded
    // values to show.
    run = std::make_unique<OptionsRun>(world->engine(), world->home());
    screen->Open();
    world->Step(2);
  }
  // The run is stopped here, while the world and its engine are still there.
  void TearDown() override { run.reset(); }
  VirtualDevices& keys() { return InputDevices::Get()->virtualDevices(); }
  void Tap(Key k) {
    keys().PressKey(k);
    world->Step();
    keys().ReleaseKey(k);
    world->Step();
  }
  // Finds the row's index on the page now showing. rows() changes with the page, so an index must
  // be looked up again after a page switch, and a key from another page gives -1.
  int RowOf(const std::string& key) {
    for (int i = 0; i < int(screen->rows().size()); ++i)
      if (screen->rows()[std::size_t(i)].key == key) return i;
    return -1;
  }
  // The centre of a row's control on screen.
  Vec2 ControlCentre(const std::string& key) {
    // The key must be on the page now showing, because the index is used without a check for -1.
    const auto& row = screen->rows()[std::size_t(RowOf(key))];
    const auto& c = row.value->gameObject().GetComponent<RectTransform>()->screenCorners();
    // Corners 0 and 2 lie opposite each other, so their mean is the centre: (100, 40) and (300,
    // 80) give (200, 60).
    return (c[0] + c[2]) * 0.5f;
  }

  std::unique_ptr<test::TestWorld> world;
  std::unique_ptr<OptionsRun> run;
  OptionsScreen* screen = nullptr;
  int closed = 0;
};

}  // namespace

TEST_F(OptionsScreenTest, KeysMoveTheFocusStepValuesPressSwitchesAndGoBack) {
  GameOptions& o = GameOptions::Get();
  EXPECT_EQ(screen->selected(), 0) << "the focus starts on the first row";
  EXPECT_EQ(screen->rows()[0].key, opt::kMasterVolume);
  Tap(Key::DownArrow);  // the first press only shows the focus
  EXPECT_EQ(screen->selected(), 0);
  Tap(Key::LeftArrow);
  // One press to the left takes a tenth off the full volume of 1.
  EXPECT_FLOAT_EQ(o.Number(opt::kMasterVolume), 0.9f);
  EXPECT_FLOAT_EQ(SettingsStore(run->store().path()).GetFloat(opt::kMasterVolume), 0.9f) << "saved on change";
  EXPECT_EQ(screen->ValueText(screen->rows()[0]), "90 %");
  // The focus is still on row 0, so the row's index is also the number of presses needed to reach
  // it.
  for (int i = 0; i < RowOf(opt::kFov); ++i) Tap(Key::DownArrow);
  ASSERT_EQ(screen->selected(), RowOf(opt::kFov));
  Tap(Key::RightArrow);
  EXPECT_FLOAT_EQ(o.Number(opt::kFov), 70.0f) << "five degrees a press";
  for (int i = RowOf(opt::kFov); i < RowOf(opt::kVsync); ++i) Tap(Key::DownArrow);
  ASSERT_EQ(screen->selected(), RowOf(opt::kVsync));
  Tap(Key::Enter);
  EXPECT_FALSE(o.Flag(opt::kVsync));
  Tap(Key::Tab);
  EXPECT_EQ(screen->selected(), RowOf(opt::kFullscreen)) << "Tab walks in reading order";
  // Up from the first row reaches the page tabs; the second tab and Enter show its page, and
  // the focus goes on to its first row.
  for (int i = 0; i <= RowOf(opt::kFullscreen); ++i) Tap(Key::UpArrow);
  // There are four pages, so three presses to the left reach the first tab from whichever one has
  // the focus. One press to the right then lands on the second.
  for (int i = 0; i < 3; ++i) Tap(Key::LeftArrow);
  Tap(Key::RightArrow);
  Tap(Key::Enter);
  ASSERT_EQ(screen->page(), 1);
  ASSERT_EQ(screen->selected(), RowOf(opt::kCaptions));
  Tap(Key::Enter);
  EXPECT_TRUE(o.Flag(opt::kCaptions));
  Tap(Key::DownArrow);
  Tap(Key::Enter);
  // One press of Enter steps on from the shipped size to the next choice in small, medium, large.
  EXPECT_EQ(o.Text(opt::kCaptionSize), "large");
  Tap(Key::Escape);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(OptionsScreenTest, ThePadMovesPressesSwitchesPagesAndGoesBack) {
  GameOptions& o = GameOptions::Get();
  keys().SetGamepadPresent(true);
  auto pad = [&](GamepadButton b) {
    keys().PressButton(b);
    world->Step();
    keys().ReleaseButton(b);
    world->Step();
  };
  pad(GamepadButton::DpadDown);  // shows the focus
  // The press above only made the focus visible on row 0, so as many presses as the row's index
  // are still needed.
  for (int i = 0; i < RowOf(opt::kShowFps); ++i) pad(GamepadButton::DpadDown);
  ASSERT_EQ(screen->selected(), RowOf(opt::kShowFps));
  pad(GamepadButton::South);
  EXPECT_TRUE(o.Flag(opt::kShowFps));
  pad(GamepadButton::RightShoulder);
  EXPECT_EQ(screen->page(), 1);
  pad(GamepadButton::RightShoulder);
  pad(GamepadButton::RightShoulder);
  ASSERT_EQ(screen->page(), 3);
  EXPECT_EQ(screen->selected(), 0) << "the page's first row takes the focus";
  // The stick moves the focus too.
  keys().SetLeftStick({0, -1});
  world->Step();
  // Centred after one frame, so the push counts as a single move of the focus.
  keys().SetLeftStick({0, 0});
  world->Step();
  EXPECT_EQ(screen->selected(), 1);
  pad(GamepadButton::LeftShoulder);
  EXPECT_EQ(screen->page(), 2);
  pad(GamepadButton::East);
  EXPECT_EQ(closed, 1);
}

TEST_F(OptionsScreenTest, TheMouseAndAFingerWorkSwitchesTabsBindingsResetAndBack) {
  GameOptions& o = GameOptions::Get();
  // Both ways of pressing use this same point: the mouse click turns fullscreen on and the finger
  // turns it off again.
  Vec2 at = ControlCentre(opt::kFullscreen);
  keys().SetMousePosition(at);
  world->Step();
  keys().PressMouseButton(MouseButton::Left);
  world->Step();
  keys().ReleaseMouseButton(MouseButton::Left);
  world->Step();
  EXPECT_TRUE(o.Flag(opt::kFullscreen));
  keys().SetTouchscreenPresent(true);
  keys().TouchDown(1, at);
  world->Step();
  keys().TouchUp(1);
  world->Step(2);
  EXPECT_FALSE(o.Flag(opt::kFullscreen));
  // The page tabs, a binding, "Reset to defaults" and "Back" by finger too.
  auto centreOf = [&](std::string_view name) {
    // Buttons are found by their object's name, whichever page or panel part they belong to. The
    // first match wins.
    for (Button* b : screen->gameObject().GetComponentsInChildren<Button>())
      if (b->gameObject().name == name) {
        const auto& c = b->gameObject().GetComponent<RectTransform>()->screenCorners();
        return (c[0] + c[2]) * 0.5f;
      }
    // Records the failure and returns the zero point, because a lambda that returns a value cannot
    // use ASSERT.
    ADD_FAILURE() << "no button " << name;
    return Vec2{};
  };
  auto tap = [&](Vec2 p) {
    keys().TouchDown(2, p);
    world->Step();
    keys().TouchUp(2);
    world->Step(2);
  };
  tap(centreOf("Keyboard"));
  ASSERT_EQ(screen->page(), 2);
  tap(ControlCentre("key_drop"));
  // capturing gives the index of the row that waits for a key, and -1 when none waits.
  EXPECT_EQ(screen->capturing(), RowOf("key_drop"));
  // The wait was started by a finger, yet it ends with a key from the keyboard.
  Tap(Key::Q);
  EXPECT_EQ(o.Text("key_drop"), "<Keyboard>/q");
  tap(centreOf("Reset to defaults"));
  EXPECT_TRUE(o.IsDefault("key_drop"));
  tap(centreOf("Back"));
  EXPECT_EQ(closed, 1);
}

TEST_F(OptionsScreenTest, ABindingTakesTheNextKeyWarnsOfAConflictAndResets) {
  GameOptions& o = GameOptions::Get();
  screen->ShowPage(2);
  world->Step();
  // Select only moves the focus; Enter on the next line is what makes the row wait.
  screen->Select(RowOf("key_pick_up"));
  Tap(Key::Enter);
  EXPECT_EQ(screen->capturing(), RowOf("key_pick_up"));
  Tap(Key::G);
  EXPECT_EQ(screen->capturing(), -1);
  EXPECT_EQ(o.Text("key_pick_up"), "<Keyboard>/g");
  EXPECT_EQ(screen->ValueText(screen->rows()[std::size_t(RowOf("key_pick_up"))]), "G");
  EXPECT_TRUE(screen->warning().empty());
  world->Step();
  EXPECT_EQ(screen->selected(), RowOf("key_pick_up")) << "the focus comes back to the row";
  // Enter can be bound too: the key taken neither presses the row again nor moves.
  Tap(Key::Enter);
  // The first Enter starts the wait and this second one is the key taken. If it also pressed the
  // row, the wait would begin again and the check for -1 below would fail.
  Tap(Key::Enter);
  EXPECT_EQ(o.Text("key_pick_up"), "<Keyboard>/enter");
  world->Step(2);
  EXPECT_EQ(screen->capturing(), -1);
  Tap(Key::Enter);
  Tap(Key::C);
  // C is the shipped key of Drop. The warning does not refuse the binding: the check after Escape
  // below still finds C.
  EXPECT_NE(screen->warning().find("Drop"), std::string::npos) << screen->warning();
  // Escape gives up waiting and keeps the binding; it does not close the screen.
  Tap(Key::Enter);
  Tap(Key::Escape);
  EXPECT_EQ(o.Text("key_pick_up"), "<Keyboard>/c");
  world->Step(2);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(screen->gameObject().activeSelf());
  // The row's own Reset, by the arrow to its right.
  Tap(Key::RightArrow);
  Tap(Key::Enter);
  EXPECT_TRUE(o.IsDefault("key_pick_up"));
  EXPECT_TRUE(screen->warning().empty());
  // The pad page takes pad buttons.
  screen->ShowPage(3);
  world->Step();
  screen->Select(RowOf("pad_use"));
  // Starts the wait by a direct call, with no Enter or pad button involved that could be taken as
  // the new binding.
  screen->Activate(RowOf("pad_use"));
  keys().SetGamepadPresent(true);
  keys().PressButton(GamepadButton::RightShoulder);
  world->Step();
  keys().ReleaseButton(GamepadButton::RightShoulder);
  world->Step();
  EXPECT_EQ(BoundLabel("pad_use"), "RB");
  EXPECT_EQ(screen->page(), 3) << "the shoulder was taken, not used to turn the page";
}

TEST_F(OptionsScreenTest, ResetToDefaultsBringsBackTheGameAsItShips) {
  GameOptions& o = GameOptions::Get();
  // One number, one switch and one text, so the reset is tried on the different kinds of value.
  o.SetNumber(opt::kFov, 100);
  o.SetFlag(opt::kCaptions, true);
  o.SetText("key_drop", "<Keyboard>/q");
  screen->ResetToDefaults();
  for (const OptionDef& d : o.defs()) EXPECT_TRUE(o.IsDefault(d.key)) << d.key;
  // The file must hold no entries at all: a default is kept by absence and not by writing its
  // value out.
  EXPECT_TRUE(SettingsStore(run->store().path()).Entries().empty());
  EXPECT_EQ(screen->ValueText(screen->rows()[std::size_t(RowOf(opt::kFov))]), "65\u00b0");
}

TEST(OptionsScreenShots, AtBothSizes) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    test::RenderFixture f(w, h);
    if (!f.hasWindow()) GTEST_SKIP() << "no GL window here";
    // The component types and the UI system are set up before Build, which puts an OptionsScreen
    // into the scene.
    app::RegisterAllComponents();
    InstallUi(f.engine());
    OptionsScreen* screen = nullptr;
    f.Build([&](Scene& s) {
      s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0.05f, 0.05f, 0.06f, 1};
      screen = s.CreateObject("Options")->AddComponent<OptionsScreen>();
    });
    ScratchHome home("fd-shots");
    OptionsRun run(f.engine(), home.path, {}, f.window());
    screen->Open();
    f.Step(2);
    Image2D first = f.Frame();
    f.Keep(first, "options_" + std::to_string(w));
    // The panel covers the middle of the screen, lighter than the dimmed picture around it.
    EXPECT_GT(test::MeanLuma(first, w / 4, h / 4, w * 3 / 4, h * 3 / 4), test::MeanLuma(first, 0, 0, w / 40, h / 40));
    screen->ShowPage(2);
    GameOptions::Get().SetText("key_pick_up", "<Keyboard>/c");
    f.Step(2);
    f.Keep(f.Frame(), "options_keys_" + std::to_string(w));
    GameOptions::Get().ResetAll();
  }
}

TEST(OptionsScreenInTheMenu, AClickOpensItInPlaceOfTheMenuAndBackReturns) {
  auto world = test::MakeGameWorld();
  // The options start before the menu scene loads, as they do in the game.
  OptionsRun run(world->engine(), world->home());
  Screen::Set(1280, 720);
  std::string error;
  ASSERT_TRUE(world->engine().LoadSceneNow(names::scene::kMenu, &error)) << error;
  world->Step(2);
  ASSERT_TRUE(test::ClickOn(*world, "TapArea"));  // the title screen first
  SceneObject* menu = world->scene().Find("MainMenu");
  ASSERT_NE(menu, nullptr);
  VirtualDevices& v = InputDevices::Get()->virtualDevices();
  ASSERT_TRUE(test::ClickOn(*world, "OptionsButton"));
  world->Step();
  SceneObject* options = world->scene().Find("OptionsScreen");
  // The screen is looked up only after the click, since a lookup by name while it was hidden could
  // not be relied on.
  ASSERT_NE(options, nullptr) << "open, so it can be found";
  EXPECT_FALSE(menu->activeSelf());
  v.PressKey(Key::Escape);
  world->Step();
  v.ReleaseKey(Key::Escape);
  world->Step();
  EXPECT_FALSE(options->activeSelf());
  EXPECT_TRUE(menu->activeSelf());
  // Opening and closing the options must happen inside the menu scene, without loading another
  // one.
  EXPECT_EQ(world->engine().activeSceneIndex(), names::scene::kMenu);
}

namespace {

// Tab through the panel on screen until the named control holds the focus.
bool TabTo(test::TestWorld& world, std::string_view name) {
  UiSystem* ui = world.scene().System<UiSystem>();
  // The limit of 40 presses ends the search when the control cannot be reached; the caller then
  // fails on the false result.
  for (int i = 0; i < 40; ++i) {
    Selectable* f = ui->focus().focused();
    // The name alone is not enough: a control can hold the focus while its mark is still hidden,
    // and then the first key may only bring the mark up. Nothing is pressed if both already hold.
    if (f && f->gameObject().name == name && ui->focus().markVisible()) return true;
    test::TapKey(world, Key::Tab);
  }
  return false;
}

}  // namespace

TEST(OptionsScreenInTheMenu, KeysAloneOpenItChangeAValueAndComeBack) {
  auto world = test::MakeGameWorld();
  OptionsRun run(world->engine(), world->home());
  ASSERT_TRUE(test::LoadMenu(*world));
  test::TapKey(*world, Key::Space);  // the title screen takes any key
  world->RunFor(2.1f);
  SceneObject* menu = world->scene().Find("MainMenu");
  ASSERT_TRUE(menu && menu->activeSelf());
  ASSERT_TRUE(TabTo(*world, "OptionsButton"));
  test::TapKey(*world, Key::Enter);
  SceneObject* options = world->scene().Find("OptionsScreen");
  ASSERT_TRUE(options && options->activeSelf());
  auto* screen = options->GetComponent<OptionsScreen>();
  EXPECT_EQ(screen->selected(), 0);
  // Built when the hidden screen first showed: every control shows its value.
  for (const OptionsScreen::Row& r : screen->rows()) {
    ASSERT_TRUE(r.value) << r.key;
    EXPECT_EQ(r.value->text, screen->ValueText(r)) << r.key;
  }
  // The focus is on row 0, the master volume. The screen was opened by keys, so its mark already
  // shows and the first arrow acts at once.
  test::TapKey(*world, Key::LeftArrow);
  EXPECT_FLOAT_EQ(GameOptions::Get().Number(opt::kMasterVolume), 0.9f);
  test::TapKey(*world, Key::Escape);
  EXPECT_FALSE(options->activeSelf());
  EXPECT_TRUE(menu->activeSelf());
  Selectable* back = world->scene().System<UiSystem>()->focus().focused();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->gameObject().name, "OptionsButton") << "the focus is back where it was";
}

TEST_F(HouseOptions, ThePauseScreensOptionsByKeysAndBackAndResumingLeavesThem) {
  Wake();
  Screen::Set(1280, 720);
  OptionsRun run(world->engine(), world->home());
  test::TapKey(*world, Key::Escape);
  ASSERT_EQ(GameClock().timeScale, 0.0f);
  SceneObject* pauseCanvas = world->scene().Find("PauseCanvas");
  ASSERT_TRUE(pauseCanvas && pauseCanvas->activeSelf());
  ASSERT_TRUE(TabTo(*world, "OptionsButton"));
  test::TapKey(*world, Key::Enter);
  SceneObject* options = world->scene().Find("OptionsScreen");
  ASSERT_TRUE(options && options->activeSelf());
  // The options take the place of the pause screen, which must come back when they close.
  EXPECT_FALSE(pauseCanvas->activeSelf());
  auto* screen = options->GetComponent<OptionsScreen>();
  EXPECT_EQ(screen->selected(), 0);
  // Opened by keys, the screen already shows its focus, so this press moves to the second row, the
  // music volume.
  test::TapKey(*world, Key::DownArrow);
  test::TapKey(*world, Key::LeftArrow);
  EXPECT_FLOAT_EQ(GameOptions::Get().Number(opt::kMusicVolume), 0.9f);
  // Escape also pauses and resumes the game. Here it must close just the options and leave the
  // time scale at 0.
  test::TapKey(*world, Key::Escape);
  EXPECT_FALSE(options->activeSelf());
  EXPECT_TRUE(pauseCanvas->activeSelf());
  EXPECT_EQ(GameClock().timeScale, 0.0f) << "still paused";
  Selectable* back = world->scene().System<UiSystem>()->focus().focused();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->gameObject().name, "OptionsButton") << "the focus is back on the pause screen's Options";
  // A key taken for a binding is not the pause key's press too.
  ASSERT_TRUE(TabTo(*world, "OptionsButton"));
  test::TapKey(*world, Key::Enter);
  screen->ShowPage(2);
  world->Step();
  screen->Activate(1);
  test::TapKey(*world, Key::P);
  EXPECT_EQ(GameOptions::Get().Text(screen->rows()[1].key), "<Keyboard>/p");
  // P is both the key just taken and the shipped pause key. Had the pause code seen the press too,
  // the game would be running again.
  EXPECT_EQ(GameClock().timeScale, 0.0f);
  EXPECT_TRUE(options->activeSelf());
  // Puts the taken binding back, so that P belongs to pausing alone when it is pressed below.
  GameOptions::Get().ResetAll();
  test::TapKey(*world, Key::Escape);
  ASSERT_TRUE(pauseCanvas->activeSelf());
  // P resumes the game even with the options showing, and takes them away.
  ASSERT_TRUE(TabTo(*world, "OptionsButton"));
  test::TapKey(*world, Key::Enter);
  ASSERT_TRUE(options->activeSelf());
  test::TapKey(*world, Key::P);
  EXPECT_EQ(GameClock().timeScale, 1.0f);
  EXPECT_FALSE(options->activeSelf());
  EXPECT_FALSE(pauseCanvas->activeSelf());
}

TEST_F(HouseOptions, TouchButtonSizeScalesTheOnScreenControls) {
  Wake();
  SceneObject* controls = world->scene().Find("Controls");
  ASSERT_NE(controls, nullptr);
  SceneObject* stick = world->scene().Find("Stick");
  ASSERT_NE(stick, nullptr);
  auto* rt = stick->GetComponent<RectTransform>();
  // Copied before the options start, so the later sizes are compared with what the scene itself
  // holds.
  Vec2 size = rt->sizeDelta, pos = rt->anchoredPosition;
  OptionsRun run(world->engine(), world->home());
  EXPECT_EQ(rt->sizeDelta.x, size.x) << "100 % is the scene's own size";
  GameOptions::Get().SetNumber(opt::kTouchButtonSize, 150);
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, size.x * 1.5f);
  // The distance from the anchor grows with the size, so the control keeps its proportions to the
  // edge it hangs on.
  EXPECT_FLOAT_EQ(rt->anchoredPosition.y, pos.y * 1.5f);
  GameOptions::Get().SetNumber(opt::kTouchButtonSize, 100);
  // Going from 150 back to 100 must give the first size again. That holds only if the scale is
  // applied to the scene's own size; multiplying the current size would leave it at 1.5 times.
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, size.x);
}
