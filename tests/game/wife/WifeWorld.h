#pragma once
// A headless house in miniature for the Wife: a floor with a navigation mesh, the Wife from
// her prefab, the player's capsule, patrol points, the chase music and a stand-in for the run
// controller that counts catches. Real physics, navigation and animation; no sound device.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "house/RegisterHouse.h"
#include "names/Names.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/nav/Nav.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/core/Log.h"
#include "player/PlayerController.h"
#include "player/RegisterPlayer.h"
#include "tests/fixtures/nav/NavFixtures.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/Prefabs.h"
#include "tests/support/TestWorld.h"
#include "wife/LooktToPlayer.h"
#include "wife/MusicController.h"
#include "wife/RegisterWife.h"
#include "wife/ViewWife.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

/// Stands in for the run controller: the Wife only hands it the catch. Its folder is not
/// linked here, so its two hooks are set the way its registration sets them.
class GameController : public fd::Component {
 public:
  int gameOvers = 0;
  void _GameOver() { ++gameOvers; }
};

namespace wife_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPatrolSpeed = 1.5f;
constexpr float kChaseSpeed = 3.0f;
constexpr float kTimeStopped = 2.0f;
constexpr float kLoseSight = 5.0f;

inline void InstallWifeWorld(fd::Engine& e) {
  fd::InstallPhysics(e);
  fd::InstallNav(e);
  fd::InstallAnimation(e);
  fd::InstallAudio(e, fd::AudioOptions{.enabled = false});
  fd::names::RegisterLayers();
  fd::TypeRegistry& r = fd::Types();
  fd::RegisterPhysicsComponents(r);
  fd::RegisterNavComponents(r);
  fd::RegisterAnimComponents(r);
  fd::RegisterAudioComponents(r);
  fd::RegisterRenderComponents(r);
  RegisterPlayerComponents(r);
  RegisterHouseComponents(r);
  WifeIA::describeGameController = [](fd::TypeBuilder<WifeIA>& t) {
    t.Field("gameController", &WifeIA::gameController);
  };
  RegisterWifeComponents(r);
  r.Register<GameController>("GameController");
}

using fd::test::SpawnPrefab;

/// Where things stand when the scene starts.
struct Layout {
  fd::Vec3 wifeAt{0, 0, 0};
  float wifeYaw = 0;
  fd::Vec3 playerAt{0, 0, 8};
  std::vector<fd::Vec3> points{{-7, 0, -7}, {7, 0, -7}, {7, 0, 7}};
  /// Her range of sight; 0: she sees nothing.
  float sight = 0;
  /// A floor of 20 x 20 around the origin, unless the test builds its own level.
  bool floor = true;
  /// More scene content; level is the navigation mesh's root.
  std::function<void(fd::Scene&, fd::SceneObject* level)> extra;
};

class WifeWorld : public ::testing::Test {
 protected:
  fd::test::TestWorld world{InstallWifeWorld};
  fd::SceneObject* wife = nullptr;
  WifeIA* ai = nullptr;
  ViewWife* view = nullptr;
  fd::NavAgent* agent = nullptr;
  fd::AnimationController* anim = nullptr;
  LooktToPlayer* look = nullptr;
  fd::SoundSource* angry = nullptr;
  fd::SceneObject* player = nullptr;
  WayPoints* points = nullptr;
  fd::SoundSource* music = nullptr;
  GameController* run = nullptr;

  int warnings = 0;

  void SetUp() override {
    warnings = fd::log::WarningCount();
    fd::Random::Seed(7);
    PlayerController::isHidding = false;
    WifeIA::onCatch = [](GameController& g) { g._GameOver(); };
  }
  void TearDown() override {
    PlayerController::isHidding = false;
    WifeIA::onCatch = nullptr;
    // Her prefab names parameters, events, clips and sounds: a wrong name only warns.
    EXPECT_EQ(fd::log::WarningCount(), warnings) << "see the log above";
  }

  /// Builds the scene and runs its first frame.
  void Make(const Layout& l = {}) {
    world.Build([&](fd::Scene& s) {
      fd::SceneObject* level = fd::fixtures::Level(s);
      if (l.floor) fd::fixtures::Block(s, level, "Floor", {-10, -0.2f, -10}, {10, 0, 10})->tag = "Floor";
      fd::SceneObject* set = s.CreateObject("WayPoints");
      for (std::size_t i = 0; i < l.points.size(); ++i) s.CreateObject("Point" + std::to_string(i), set)->SetPosition(l.points[i]);
      points = set->AddComponent<WayPoints>();

      player = &fd::fixtures::Player(s, l.playerAt)->gameObject();
      player->SetLayer(fd::names::layer::kPlayerIndex);

      fd::SceneObject* m = s.CreateObject("Music");
      music = m->AddComponent<fd::SoundSource>();
      music->clip = fd::SoundClip("sounds/chase_music.json");
      // Cut, not faded: these worlds check the moments the chase music starts and stops.
    m->AddComponent<MusicController>()->fadeSeconds = 0;

      fd::SceneObject* runObject = s.CreateObject("GameController");
      run = runObject->AddComponent<GameController>();

      wife = SpawnPrefab(world.engine(), s, "prefabs/Wife.json");
      wife->SetPosition(l.wifeAt);
      wife->SetRotation(fd::Quat::Euler(0, l.wifeYaw, 0));
      ai = wife->GetComponent<WifeIA>();
      ai->followSpeed = kPatrolSpeed;
      ai->followPlayerSpeed = kChaseSpeed;
      ai->timeStopped = kTimeStopped;
      ai->gameController = run;
      view = wife->GetComponent<ViewWife>();
      view->distanceView = l.sight;
      view->timerStoppFollow = kLoseSight;
      agent = wife->GetComponent<fd::NavAgent>();
      angry = wife->GetComponent<fd::SoundSource>();
      anim = wife->GetComponentInChildren<fd::AnimationController>(true);
      look = wife->GetComponentInChildren<LooktToPlayer>(true);
      if (l.extra) l.extra(s, level);
    });
    world.Step();
  }

  void Seconds(float s) { world.Step(static_cast<int>(s * 60.0f + 0.5f)); }
  /// Steps until done() holds or seconds pass; true when it held.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = static_cast<int>(seconds * 60.0f); i > 0; --i) {
      if (done()) return true;
      world.Step();
    }
    return done();
  }
  float Now() const { return fd::GameClock().time(); }
  /// The player's pivot at an offset from the Wife's, same height.
  void PutPlayerFromWife(fd::Vec3 offset) { player->SetPosition(wife->position() + offset); }
  /// Puts o straight ahead of the Wife (+z) at exactly distance d as Distance computes it.
  void PutAtDistance(fd::SceneObject* o, float d) {
    const fd::Vec3 from = wife->position();
    fd::Vec3 p = from + fd::Vec3{0, 0, d};
    for (int i = 0; i < 16 && fd::Distance(from, p) != d; ++i)
      p.z = std::nextafter(p.z, fd::Distance(from, p) < d ? 1e9f : -1e9f);
    o->SetPosition(p);
  }
  fd::SceneObject* Point(int i) const { return points->gameObject().GetChild(i); }
};

}  // namespace wife_test
