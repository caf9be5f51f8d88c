/*
 * Plays small timelines through a real engine, a sixtieth of a second per Step, and checks what
 * the tracks do to scene objects, sound and the player's own state. The fixture registers the
 * component types, builds the scene and binds objects by track name; its tests then call Play and
 * step the world. The asset tests load documents without a scene. The game clock's scale and the
 * asset directory reach beyond one object, so the tests that change them set them back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneObject.h"
#include "platform/timeline/TimelinePlayer.h"
#include "tests/support/TestWorld.h"

namespace fd::test {
namespace {

class SignalProbe : public Component {
 public:
  int calls = 0;
  int lastArg = 0;
  // Publishes Ping under the name that the signal's op field in kCutscene uses. The signal's arg,
  // 7, arrives as the int parameter.
  static void Describe(TypeBuilder<SignalProbe>& t) { t.Op("Ping", &SignalProbe::Ping); }
  void Ping(int arg) {
    ++calls;
    lastArg = arg;
  }
};

// The camera is on from 0.5 to 1.5 s and then returns to its earlier state. The mover goes from x
// 0 to x 4 in two seconds and is at 2 after one, the moment when Ping is sent.
const char* kCutscene = R"({
  "duration": 2,
  "tracks": [
    { "name": "Camera", "type": "activation", "clips": [ {"start": 0.5, "end": 1.5} ], "after": "revert" },
    { "name": "Move", "type": "transform", "space": "world",
      "keys": [ {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                {"time": 2, "position": [4, 0, 0], "rotation": [0, 90, 0]} ] },
    { "name": "Events", "type": "signal", "signals": [ {"time": 1, "op": "Ping", "arg": 7} ] } ] })";

class TimelinePlayerTest : public ::testing::Test {
 protected:
  TimelinePlayerTest() : world([](Engine& e) { InstallTimeline(e); }) {
    RegisterTimelineComponents(Types());
    Types().Register<SignalProbe>("SignalProbe");
    world.Build([&](Scene& s) {
      camera = s.CreateObject("Camera");
      // Off before play, so the span has to switch it on and a revert has to switch it off again.
      camera->SetActive(false);
      mover = s.CreateObject("Mover");
      probe = mover->AddComponent<SignalProbe>();
      player = s.CreateObject("Director")->AddComponent<TimelinePlayer>();
      player->timeline = TimelineRef::FromJson(Json::parse(kCutscene));
      player->bindings = {{"Camera", camera}, {"Move", mover}, {"Events", mover}};
    });
  }
  TestWorld world;
  SceneObject *camera = nullptr, *mover = nullptr;
  SignalProbe* probe = nullptr;
  TimelinePlayer* player = nullptr;
};

TEST_F(TimelinePlayerTest, ReportsPlayingStateTimeAndDuration) {
  EXPECT_EQ(player->duration(), 2.0);
  EXPECT_EQ(player->state(), TimelineState::Paused);
  world.Step(10);
  EXPECT_EQ(player->time(), 0.0) << "does not start by itself";
  player->Play();
  EXPECT_EQ(player->state(), TimelineState::Playing);
  world.Step(60);
  EXPECT_NEAR(player->time(), 1.0, 1e-6);
  EXPECT_NEAR(mover->position().x, 2.0f, 1e-4f);
}

TEST_F(TimelinePlayerTest, HoldKeepsTheLastFrameAndKeepsPlaying) {
  player->Play();
  // This runs a second past the end: time is held at exactly 2.0 while the state stays Playing.
  // The fixture sets no wrap mode, so this is what a player does by default.
  world.RunFor(3.0f);
  EXPECT_EQ(player->time(), 2.0);
  EXPECT_EQ(player->state(), TimelineState::Playing);
  EXPECT_NEAR(mover->position().x, 4.0f, 1e-5f);
  EXPECT_NEAR(mover->eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(TimelinePlayerTest, WrapNoneStopsAndRewindsAtTheEnd) {
  player->wrapMode = TimelineWrapMode::None;
  player->Play();
  // The signal at 1 s fires on the way to the end at 2 s, and the rewind to zero does not fire it
  // again.
  world.RunFor(2.1f);
  EXPECT_EQ(player->state(), TimelineState::Paused);
  EXPECT_EQ(player->time(), 0.0);
  EXPECT_EQ(probe->calls, 1);
}

TEST_F(TimelinePlayerTest, WrapLoopStartsOverAndFiresSignalsEachPass) {
  player->wrapMode = TimelineWrapMode::Loop;
  player->Play();
  world.RunFor(5.0f);
  // Two passes take four seconds, which leaves 1 s of the third. The tolerance is a little more
  // than one frame of 0.0167 s.
  EXPECT_NEAR(player->time(), 1.0, 0.02);
  EXPECT_EQ(player->state(), TimelineState::Playing);
  EXPECT_EQ(probe->calls, 3);  // at 1, 3 and 5 s
}

TEST_F(TimelinePlayerTest, StoppedGameClockStopsAGameClockTimeline) {
  player->Play();
  world.Step(30);
  double at = player->time();
  GameClock().timeScale = 0.0f;
  world.Step(60);
  EXPECT_EQ(player->time(), at);
  player->updateMode = TimelineUpdateMode::Unscaled;
  world.Step(30);
  EXPECT_NEAR(player->time(), at + 0.5, 1e-6) << "an unscaled timeline runs on while paused";
  GameClock().timeScale = 1.0f;
}

TEST_F(TimelinePlayerTest, SignalFiresOnceWithItsArgument) {
  player->Play();
  world.RunFor(3.0f);
  EXPECT_EQ(probe->calls, 1);
  EXPECT_EQ(probe->lastArg, 7);
}

TEST_F(TimelinePlayerTest, ActivationTrackShowsItsObjectDuringItsSpanAndStopReverts) {
  player->Play();
  world.RunFor(0.4f);
  EXPECT_FALSE(camera->activeSelf());
  world.RunFor(0.2f);
  EXPECT_TRUE(camera->activeSelf());
  world.RunFor(1.0f);
  EXPECT_FALSE(camera->activeSelf());
  // The time is about 1.6 s here, past the span. Jumping back to 1.0 enters it again and takes
  // effect inside the call, with no frame run.
  player->SetTime(1.0);
  EXPECT_TRUE(camera->activeSelf());
  player->Stop();
  EXPECT_FALSE(camera->activeSelf()) << "reverted to its state before Play";
  EXPECT_EQ(player->time(), 0.0);
}

TEST_F(TimelinePlayerTest, PlayOnAwakeStartsWhenEnabled) {
  SceneObject* o = world.scene().CreateObject("Intro");
  // Inactive while the component is added, so timeline and playOnAwake are set before it is first
  // enabled. SetActive(true) then starts play inside the call.
  o->SetActive(false);
  auto* p = o->AddComponent<TimelinePlayer>();
  p->timeline = player->timeline;
  p->playOnAwake = true;
  o->SetActive(true);
  EXPECT_EQ(p->state(), TimelineState::Playing);
}

TEST(TimelinePlayerAudio, AudioTrackStartsItsClipAtItsTime) {
  RegisterAudioComponents(Types());
  RegisterTimelineComponents(Types());
  AudioOptions o;
  o.loopback = true;
  TestWorld world([o](Engine& e) {
    InstallAudio(e, o);
    InstallTimeline(e);
  });
  auto tone = std::make_shared<ClipData>();
  tone->name = "test/timeline-tone";
  tone->sampleRate = 48000;
  // One second of a square wave, 100 samples to a cycle, so 480 Hz. Started at 0.5 s, it gives the
  // timeline its duration of 1.5 s.
  for (int i = 0; i < 48000; ++i) tone->samples.push_back(static_cast<std::int16_t>(i % 100 < 50 ? 12000 : -12000));
  SoundClip::FromData(tone);
  TimelinePlayer* p = nullptr;
  world.Build([&](Scene& s) {
    p = s.CreateObject("Director")->AddComponent<TimelinePlayer>();
    p->timeline = TimelineRef::FromJson(Json::parse(
        R"({"tracks":[{"name":"Engine","type":"audio","clips":[{"start":0.5,"clip":"test/timeline-tone"}]}]})"));
  });
  AudioDevice& d = *world.engine().Module<AudioDevice>();
  EXPECT_NEAR(p->duration(), 1.5, 1e-6) << "the clip's own length sets the track's end";
  // Each call also moves the timeline on by one frame. It then renders 800 samples, a sixtieth of
  // a second at 48000 a second, and adds up their absolute values, which stay near zero in
  // silence.
  auto loud = [&] {
    world.Step();
    double sum = 0;
    for (float v : d.Render(800)) sum += std::abs(v);
    return sum > 1.0;
  };
  p->Play();
  int first = -1;
  for (int frame = 0; frame < 60 && first < 0; ++frame)
    if (loud()) first = frame;
  // Frame index 29 is the thirtieth frame, which ends at 0.5 s, where the clip starts.
  EXPECT_NEAR(first, 29, 1);
  p->Stop();
  world.Step();
  EXPECT_FALSE(loud());
}

TEST(TimelineAsset, BadDocumentsNameTheJsonPath) {
  struct Case {
    const char* doc;
    const char* path;
  };
  const Case cases[] = {
      {R"({})", "/tracks"},
      {R"({"tracks":[{"name":"A","type":"video"}]})", "/tracks/0/type"},
      {R"({"tracks":[{"name":"A","type":"activation","clips":[{"start":2,"end":1}]}]})", "/tracks/0/clips/0/end"},
      {R"({"tracks":[{"name":"A","type":"transform","keys":[{"time":0}]}]})", "/tracks/0/keys/0"},
      {R"({"tracks":[{"name":"A","type":"transform","keys":[{"time":1,"position":[0,0,0]},{"time":0,"position":[0,0,0]}]}]})",
       "/tracks/0/keys/1/time"},
      {R"({"tracks":[{"name":"A","type":"signal","signals":[{"time":-1,"op":"X"}]}]})", "/tracks/0/signals/0/time"},
      {R"({"tracks":[{"name":"A","type":"audio","clips":[{"start":0,"clip":"/etc/passwd"}]}]})", "/tracks/0/clips/0/clip"},
  };
  // The path must point at the value to blame: with key times 1 and then 0, that is the second
  // key's time, /tracks/0/keys/1/time. An exception of an unrelated type is not caught here and
  // fails the test.
  for (const Case& c : cases) {
    try {
      ParseTimelineAsset(Json::parse(c.doc), "bad");
      ADD_FAILURE() << c.doc << " was accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.path(), c.path) << c.doc << ": " << e.what();
    }
  }
}

TEST(TimelineAsset, EveryShippedTimelineLoads) {
  std::filesystem::path root = std::filesystem::path(FIVEDAYS_SOURCE_DIR) / "assets";
  paths::SetAssetDir(root.string());
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(root / "timelines"))
    if (e.path().filename().string().ends_with(".timeline.json")) {
      ++count;
      std::string asset = "timelines/" + e.path().filename().string();
      std::shared_ptr<const TimelineAsset> t;
      EXPECT_NO_THROW(t = LoadTimelineAsset(asset)) << asset;
      // When loading threw, t is still null and the failure is already reported, so the duration
      // is not read.
      if (t) {
        EXPECT_GT(t->duration, 1.0) << asset;
      }
    }
  // Without this an empty directory would pass, as the loop would have checked nothing.
  EXPECT_GE(count, 3);
  paths::SetAssetDir("");
}

}  // namespace
}  // namespace fd::test

TEST(TimelineDestroy, ATimelineDestroyedWhilePlayingLeavesWhatItsActivationRulesSay) {
  fd::test::TestWorld world([](fd::Engine& e) { fd::InstallTimeline(e); });
  fd::SceneObject* target = nullptr;
  fd::TimelinePlayer* player = nullptr;
  world.Build([&](fd::Scene& s) {
    target = s.CreateObject("Arrives");
    target->SetActive(false);
    fd::SceneObject* holder = s.CreateObject("Director");
    player = holder->AddComponent<fd::TimelinePlayer>();
  });
  auto asset = std::make_shared<fd::TimelineAsset>();
  asset->duration = 2.0;
  fd::TimelineTrack track;
  track.name = "Arrives";
  track.type = fd::TrackType::Activation;
  // The span opens at 1.9 s, but the player is destroyed after ten frames, about 0.17 s. The
  // target can therefore only be switched on by the after rule, applied as the player goes.
  track.clips.push_back({1.9, 2.0});
  track.after = fd::AfterPlay::Active;
  asset->tracks.push_back(track);
  player->timeline.asset = asset;
  player->bindings.push_back({"Arrives", fd::Handle<fd::SceneObject>(target)});
  player->Play();
  world.Step(10);
  EXPECT_FALSE(target->activeSelf());
  fd::Component::Destroy(&player->gameObject());
  world.Step();
  EXPECT_TRUE(target->activeSelf());
}
