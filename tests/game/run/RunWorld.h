/*
 * The fixture here assembles a whole playable scene in code and steps it on the game clock, so a
 * test can drive one run from first frame to ending. Creating the fixture sets up the engine
 * modules and component types; Make() then has Build() create the objects, activates the scene and
 * steps once. Build() makes the player and the controls before the run object, because it copies
 * those pointers into GameController. Tests then move time with RunUntil(), Until() and Catch(),
 * and read the result from the saved pointers, the recorded ad calls and hideLog. Hiding, movement
 * and time scale are static or global state, so they are reset around each test.
 */
#pragma once
// A headless house in miniature for one run: a floor with a navigation mesh, the real Wife
// from her prefab (blind, so only a test puts her in reach), patrol and spawn points, the
// player rig with its controller, body animation, interaction ray and touch look, the controls
// canvas, the run's canvas from its prefab (fade, day title, end canvas), the final game-over
// director, the garage cutscene pieces, and an ad service that records what the run asks for.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/RegisterFrontend.h"
#include "hazards/RegisterHazards.h"
#include "house/RegisterHouse.h"
#include "interaction/InteractiveScript.h"
#include "interaction/RegisterInteraction.h"
#include "names/Names.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/Nav.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "player/InputController.h"
#include "player/MobileControls.h"
#include "player/MobileRotateScreen.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "player/RegisterInput.h"
#include "player/RegisterPlayer.h"
#include "run/DirectorController.h"
#include "run/GameController.h"
#include "run/PlaySoundAnimation.h"
#include "run/RegisterRun.h"
#include "run/SceneController.h"
#include "services/MediationScript.h"
#include "services/RegisterServices.h"
#include "tests/fixtures/nav/NavFixtures.h"
#include "tests/game/services/RecordingAds.h"
#include "tests/support/Prefabs.h"
#include "tests/support/TestWorld.h"
#include "wife/MusicController.h"
#include "wife/ViewWife.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

namespace run_test {

// Until() divides by this to turn seconds into a number of steps.
constexpr float kFrame = 1.0f / 60.0f;
/// Waits chain: each one may end up to a frame late.
constexpr double kLate = 4 * kFrame + 1e-6;
// Build() gives this id to MediationScript. The child of FadeScreen that is spelled the same is
// looked up by its own literal, so changing one does not change the other.
constexpr const char* kPlacement = "DayTitle";

// Runs once for each test world, so it repeats within one test process. It takes in the full set
// of types even for a world with fewer modules, such as the one in WakeUpTest.
inline void RegisterAll() {
  fd::names::RegisterLayers();
  fd::TypeRegistry& r = fd::Types();
  fd::RegisterPhysicsComponents(r);
  fd::RegisterNavComponents(r);
  fd::RegisterRenderComponents(r);
  fd::RegisterUiComponents(r);
  fd::RegisterAudioComponents(r);
  fd::RegisterAnimComponents(r);
  fd::RegisterTimelineComponents(r);
  RegisterPlayerInputComponents(r);
  RegisterPlayerComponents(r);
  RegisterInteractionComponents(r);
  RegisterHouseComponents(r);
  RegisterServicesComponents(r);
  RegisterRunComponents(r);
  // The menu that a run returns to.
  RegisterFrontendComponents(r);
  RegisterHazardsComponents(r);  // the menu scene holds the level slider
}

using fd::test::SpawnPrefab;

/// A body controller with the two parameters the player drives.
inline fd::ControllerRef BodyController() {
  // The only state plays a clip without curves, so the body can take its parameters while no
  // object is moved by the animation.
  return fd::ControllerRef::FromJson(nlohmann::json::parse(R"({
    "parameters": [{"name": "Move", "type": "int"}, {"name": "Fall", "type": "bool"}],
    "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": {"name": "Idle", "length": 1, "curves": []}}]}]
  })"), "run-test-body");
}

/// Subscribes to the exit-hide list on its first frame, as a hiding place does.
class Hider : public fd::Component {
 public:
  // Borrowed from the fixture and shared, so entries stand in the order of the calls. With null,
  // calls are still counted but nothing is logged.
  std::vector<std::string>* log = nullptr;
  std::string name;
  int calls = 0;
  void Start() override {
    // onExitHide belongs to the class, not to one run, and the callback holds a bare this, so it
    // may be called only while this component lives.
    GameController::onExitHide.Subscribe(*this, [this] {
      ++calls;
      if (log) log->push_back(name);
    });
  }
};

// The controller reports its current state as a hash, so state names are hashed the same way
// before they are compared.
inline int StateHash(std::string_view name) { return fd::AnimationController::StringToHash(name); }

// The object pointers below are borrowed from the scene that Build() returns. They are null until
// Build() has run, and a second Build() points them at the new scene.
class RunWorld : public ::testing::Test {
 protected:
  // Must stay declared before world: the set-up function given to world fills this pointer, and
  // members are initialised in order of declaration, so placed later it would be set back to null.
  fd::test::RecordingAds* ads = nullptr;
  fd::test::TestWorld world{[this](fd::Engine& e) {
    e.AddModule(std::make_unique<fd::InputDevices>(false));
    fd::InstallPhysics(e);
    fd::InstallNav(e);
    fd::InstallAnimation(e);
    fd::InstallTimeline(e);
    fd::InstallRender(e, nullptr);
    fd::InstallAudio(e, fd::AudioOptions{.enabled = false});
    fd::InstallUi(e);
    // The engine takes ownership of the module; ads only keeps a pointer to it for reading the
    // recorded calls.
    ads = e.AddModule(std::make_unique<fd::test::RecordingAds>());
    RegisterAll();
    // Only registered, not loaded, so that a run going back to the menu finds the scene under its
    // name.
    e.RegisterScene(fd::names::scene::kMenu, std::string(fd::names::scene::kMenuFile));
  }};

  // The player.
  fd::SceneObject* player = nullptr;
  PlayerController* pc = nullptr;
  fd::CharacterCapsule* capsule = nullptr;
  InputController* input = nullptr;
  MobileRotateScreen* rotate = nullptr;
  InteractiveScript* interactive = nullptr;
  fd::AnimationController* body = nullptr;
  fd::SceneObject* rig = nullptr;
  fd::SceneObject* camera = nullptr;
  fd::Text* message = nullptr;
  // The controls.
  fd::SceneObject* controls = nullptr;
  fd::RectTransform* knob = nullptr;
  fd::SceneObject* exitHideButton = nullptr;
  // The Wife.
  fd::SceneObject* wife = nullptr;
  WifeIA* ai = nullptr;
  ViewWife* view = nullptr;
  fd::NavAgent* agent = nullptr;
  fd::SoundSource* music = nullptr;
  // The run.
  GameController* run = nullptr;
  fd::SceneObject* runCanvas = nullptr;
  fd::AnimationController* fade = nullptr;
  fd::Text* title = nullptr;
  fd::CanvasGroup* fadeGroup = nullptr;
  fd::CanvasGroup* titleGroup = nullptr;
  fd::SceneObject* endCanvas = nullptr;
  fd::SceneObject* escaped = nullptr;
  fd::SceneObject* gameOverText = nullptr;
  fd::SceneObject* director = nullptr;
  fd::TimelinePlayer* directorTimeline = nullptr;
  fd::SceneObject* garageCamera = nullptr;
  fd::TimelinePlayer* garageTimeline = nullptr;
  fd::SceneObject* macaquinho = nullptr;
  fd::SceneObject* car = nullptr;
  fd::SceneObject* deathPoint = nullptr;
  fd::SceneObject* playerSpawn = nullptr;
  // Kept in the same order as the run's own list, so an index means the same point in both.
  std::vector<fd::SceneObject*> wifeSpawns;
  std::vector<std::string> hideLog;
  Hider* hider = nullptr;
  /// Where Catch() put the player.
  fd::Vec3 caughtAt;

  // Start and spawn point lie one unit apart in z, 8 against 7, so a return to the spawn point
  // shows in the position. Both are 0.02 above the floor's top at y 0.
  static fd::Vec3 PlayerStart() { return {8, 0.02f, 8}; }
  static fd::Vec3 PlayerSpawnAt() { return {8, 0.02f, 7}; }

  void SetUp() override {
    // A fixed seed makes random choices repeat from one test run to the next.
    fd::Random::Seed(7);
    PlayerController::isHidding = false;
    PlayerController::canMove = true;
    fd::GameClock().timeScale = 1.0f;
  }
  // Repeats the resets of SetUp() for the sake of tests that follow in the same process: another
  // fixture may not reset the hiding and movement flags itself, as WakeUpTest does not.
  void TearDown() override {
    PlayerController::isHidding = false;
    PlayerController::canMove = true;
    fd::GameClock().timeScale = 1.0f;
  }

  /// Builds the scene as build index 1 and runs its first frame.
  void Make() {
    // Build() only assembles the objects. The step after activation is what runs Start methods, so
    // a subscription such as Hider's exists only once Make() returns.
    world.Activate(Build());
    world.Step();
  }

  // The caller owns the returned scene. Order matters inside: the player, controls, Wife, canvas
  // and cutscenes must exist before the run object is wired to them.
  std::unique_ptr<fd::Scene> Build() {
    auto scene = world.NewScene(fd::names::scene::kHouse);
    fd::Scene& s = *scene;
    fd::SceneObject* level = fd::fixtures::Level(s);
    // The block reaches from y -0.2 to 0, so its top is the ground at y 0, and it covers -10 to 10
    // in x and z.
    fd::fixtures::Block(s, level, "Floor", {-10, -0.2f, -10}, {10, 0, 10})->tag = "Floor";

    fd::SceneObject* points = s.CreateObject("WayPoints");
    for (fd::Vec3 p : {fd::Vec3{-7, 0, -7}, fd::Vec3{7, 0, -7}, fd::Vec3{-7, 0, 3}})
      s.CreateObject("Point", points)->SetPosition(p);
    // Added after the points are parented here, so the children are there whenever the component
    // looks for them.
    points->AddComponent<WayPoints>();
    fd::SceneObject* spawns = s.CreateObject("WifeSpawns");
    // Without this, a second Build() would add to pointers from the earlier scene.
    wifeSpawns.clear();
    for (fd::Vec3 p : {fd::Vec3{-8, 0, -8}, fd::Vec3{8, 0, -8}, fd::Vec3{-8, 0, 0}}) {
      wifeSpawns.push_back(s.CreateObject("WifeSpawn", spawns));
      wifeSpawns.back()->SetPosition(p);
    }
    playerSpawn = s.CreateObject("PlayerSpawn");
    playerSpawn->SetPosition(PlayerSpawnAt());

    fd::SceneObject* m = s.CreateObject("ChaseMusic");
    music = m->AddComponent<fd::SoundSource>();
    music->clip = fd::SoundClip("sounds/chase_music.json");
    // Cut, not faded: these worlds check the moments the chase music starts and stops.
    m->AddComponent<MusicController>()->fadeSeconds = 0;
    s.CreateObject("Mediation")->AddComponent<MediationScript>()->id_interstitial = kPlacement;

    BuildPlayer(s);
    BuildControls(s);

    // The components fetched below are used without a null check, so the prefab has to keep
    // WifeIA, ViewWife and NavAgent on its root.
    wife = SpawnPrefab(world.engine(), s, "prefabs/Wife.json");
    wife->SetPosition({-2, 0, -2});
    ai = wife->GetComponent<WifeIA>();
    view = wife->GetComponent<ViewWife>();
    view->distanceView = 0;  // blind: only the tests bring her within reach
    agent = wife->GetComponent<fd::NavAgent>();
    // In front of her, where a caught player is put.
    deathPoint = s.CreateObject("DeathPoint", wife);
    // A child of the Wife, so it moves and turns with her: 0.6 up and 1 ahead in her own space.
    deathPoint->SetLocalPosition({0, 0.6f, 1.0f});

    runCanvas = SpawnPrefab(world.engine(), s, "prefabs/RunCanvas.json");
    // The children are found by name and used at once, so renaming one in the prefab means
    // renaming it here as well.
    fd::SceneObject* fadeObject = runCanvas->FindChild("FadeScreen");
    fade = fadeObject->GetComponent<fd::AnimationController>();
    title = fadeObject->FindChild("DayTitle")->GetComponent<fd::Text>();
    fadeGroup = fadeObject->GetComponent<fd::CanvasGroup>();
    titleGroup = fadeObject->FindChild("DayTitle")->GetComponent<fd::CanvasGroup>();
    endCanvas = runCanvas->FindChild("EndCanvas");
    escaped = endCanvas->FindChild("EscapedMessage");
    gameOverText = endCanvas->FindChild("GameOverText");

    director = s.CreateObject("GameOverCutscene");
    // Switched off at the start together with its camera child, so the cutscene camera does not
    // take part before the director is turned on.
    director->SetActive(false);
    fd::SceneObject* cutCamera = s.CreateObject("GameOverCamera", director);
    cutCamera->AddComponent<fd::Camera>()->depth = 1;
    directorTimeline = director->AddComponent<fd::TimelinePlayer>();
    directorTimeline->timeline.path = "timelines/GameOver.timeline.json";
    directorTimeline->timeline.asset = fd::LoadTimelineAsset(directorTimeline->timeline.path);
    // The keys name what the timeline drives. Two of them lead to the same camera, and the events
    // go to the director object itself, which carries DirectorController and PlaySoundAnimation.
    directorTimeline->bindings = {
        {"GameOverCamera", cutCamera}, {"GameOverCameraMove", cutCamera}, {"GameOverEvents", director}};
    director->AddComponent<DirectorController>()->playableDirector = directorTimeline;
    auto* sting = director->AddComponent<PlaySoundAnimation>();
    sting->audioSource = director->AddComponent<fd::SoundSource>();
    sting->clip = fd::SoundClip("sounds/wife_angry_breath.json");

    garageCamera = s.CreateObject("GarageCamera");
    garageCamera->SetActive(false);
    garageCamera->AddComponent<fd::Camera>()->depth = 1;
    // The timeline sits on the camera's own object, so it is switched on and off together with
    // that camera.
    garageTimeline = garageCamera->AddComponent<fd::TimelinePlayer>();
    garageTimeline->timeline.path = "timelines/GarageEscape.timeline.json";
    garageTimeline->timeline.asset = fd::LoadTimelineAsset(garageTimeline->timeline.path);
    car = s.CreateObject("Car");
    // Beyond the floor, whose edge is at x 10, so the car stands clear of the walkable area.
    car->SetPosition({22, 0, 9});
    garageTimeline->bindings = {{"GarageCamera", garageCamera}, {"GarageCameraMove", garageCamera}, {"Car", car}};
    macaquinho = s.CreateObject("Macaquinho");

    fd::SceneObject* runObject = s.CreateObject("GameController");
    run = runObject->AddComponent<GameController>();
    runObject->AddComponent<SceneController>();
    run->directiorGarage = garageTimeline;
    run->playerObj = player;
    run->cameraObjGarage = garageCamera;
    run->macaquinho = macaquinho;
    run->canvasAllControlesObject = controls;
    run->btnExitHide = exitHideButton;
    // Adds the points in the order of wifeSpawns, which keeps the indices of both lists equal.
    for (fd::SceneObject* p : wifeSpawns) run->spawnerWifePoints.emplace_back(p);
    run->pointSpawnerPlayer = playerSpawn;
    run->textMeshProDay = title;
    run->animFadeScreen = fade;
    run->canvasEndGameobj = endCanvas;
    run->escapedMessageObj = escaped;
    run->textGameOverobj = gameOverText;
    run->directorControllerGameOver = director->GetComponent<DirectorController>();
    run->pointMorteJogador = deathPoint;
    // The link back from the Wife can be set only now, because she is created before the run
    // object.
    ai->gameController = run;

    hideLog.clear();
    hider = s.CreateObject("HidingPlace")->AddComponent<Hider>();
    hider->log = &hideLog;
    // This is the text that hideLog receives each time the exit-hide list calls the hider.
    hider->name = "wardrobe";
    return scene;
  }

  void BuildPlayer(fd::Scene& s) {
    player = s.CreateObject("Player");
    player->tag = std::string(fd::names::tag::kPlayer);
    player->SetLayer(fd::names::layer::kPlayerIndex);
    player->SetPosition(PlayerStart());
    capsule = player->AddComponent<fd::CharacterCapsule>();
    capsule->radius = 0.3f;
    capsule->height = 1.7f;
    // Half the height of 1.7, so the capsule's bottom lies at the object's origin: with the player
    // at y 0.02 it spans 0.02 to 1.72.
    capsule->center = {0, 0.85f, 0};
    input = player->AddComponent<InputController>();
    body = player->AddComponent<fd::AnimationController>();
    body->controller = BodyController();
    player->AddComponent<PlayerAnimation>()->anim = body;
    rig = s.CreateObject("CameraRig", player);
    // The camera has no offset of its own inside the rig, so the eye is 1.6 above the player's
    // origin, at y 1.62 at the start.
    rig->SetLocalPosition({0, 1.6f, 0});
    camera = s.CreateObject("PlayerCamera", rig);
    camera->tag = std::string(fd::names::tag::kMainCamera);
    camera->AddComponent<fd::Camera>();
    pc = player->AddComponent<PlayerController>();
    pc->speed = 2;
    pc->gravityForce = 6;
    pc->cameraSettings.CameraTransform = camera;
    pc->cameraSettings.Sensitivity = 3;
    pc->cameraSettings.MultiSensi = 3;
    // The rig goes here and the camera goes to CameraTransform, so the two settings act on
    // separate transforms, parent and child.
    pc->CrouChTransform = rig;
    pc->CrouchCamera = 0.95f;
    pc->SpeedCrouch = 0.1f;
    pc->SpeedWallkCrouch = 0.9f;

    fd::SceneObject* hud = s.CreateObject("HUD");
    hud->AddComponent<fd::Canvas>();
    fd::SceneObject* line = s.CreateObject("Message", hud);
    line->AddComponent<fd::RectTransform>();
    message = line->AddComponent<fd::Text>();
    message->SetEnabled(false);
    interactive = player->AddComponent<InteractiveScript>();
    interactive->range = 2.2f;
    interactive->textMessageInteractive = message;
    rotate = player->AddComponent<MobileRotateScreen>();
  }

  void BuildControls(fd::Scene& s) {
    controls = s.CreateObject("Controls");
    controls->AddComponent<fd::Canvas>()->sortOrder = 2;
    fd::SceneObject* stick = s.CreateObject("Stick", controls);
    stick->AddComponent<fd::RectTransform>();
    fd::SceneObject* k = s.CreateObject("Knob", stick);
    knob = k->AddComponent<fd::RectTransform>();
    auto* mc = controls->AddComponent<MobileControls>();
    mc->analogicObject = stick;
    mc->rectTransformAnalogic = knob;
    exitHideButton = s.CreateObject("ExitHideButton", controls);
    exitHideButton->AddComponent<fd::RectTransform>();
    // Starts hidden, so a test can tell when the run shows it.
    exitHideButton->SetActive(false);
  }

  // Game time, which stands still at time scale 0. RunUntil() therefore needs a running clock, or
  // the time it waits for is not reached.
  double Now() const { return fd::GameClock().timeAsDouble(); }
  /// Steps until the game clock reaches t.
  void RunUntil(double t) {
    while (Now() < t - 1e-9) world.Step();
  }
  /// Steps until done() holds, for at most seconds; true when it held.
  bool Until(const std::function<bool()>& done, float seconds) {
    // The added step makes up for the cut to a whole number: 0.5 s over kFrame comes out just
    // under 30 and is cut to 29, so 30 steps are allowed. The condition is tested before each
    // step, so one that already holds costs no time.
    for (int i = static_cast<int>(seconds / kFrame) + 1; i > 0; --i) {
      if (done()) return true;
      world.Step();
    }
    // The loop ends with a step, so the state after that last step still needs its own test.
    return done();
  }
  /// Brings the Wife within reach and steps to the frame of the catch; its game time.
  double Catch() {
    // The offset is along the world's z axis, not along the way she faces, and her position is
    // read just once.
    player->SetPosition(wife->position() + fd::Vec3{0, 0.02f, 1.2f});
    // A few frames unseen, so the capsule settles on the floor before she strikes.
    PlayerController::isHidding = true;
    world.Step(3);
    PlayerController::isHidding = false;
    // Taken after the capsule has settled and before she can strike, so it is the place to compare
    // with where the run moves the player.
    caughtAt = player->position();
    // An ASSERT would not compile in a function that returns a value. After a miss the test is
    // marked as failed but goes on, and the time returned is then just the end of the wait.
    EXPECT_TRUE(Until([&] { return ai->wasGot; }, 0.5f)) << "she catches a player beside her";
    return Now();
  }
  // Finding "Show" at position 0 is a test of the prefix, so a call counts whatever follows that
  // word.
  bool Shown() const {
    return std::any_of(ads->calls.begin(), ads->calls.end(), [](const std::string& c) { return c.rfind("Show", 0) == 0; });
  }
  // Unlike Shown(), this needs an entry that is exactly "Load".
  bool Loaded() const { return std::find(ads->calls.begin(), ads->calls.end(), "Load") != ads->calls.end(); }
  /// How much of the day title shows: the overlay's alpha times the title's own.
  float TitleShows() const { return fadeGroup->alpha * titleGroup->alpha; }
  bool FadeIs(std::string_view state) { return fade->currentStateHash() == StateHash(state); }
};

}  // namespace run_test
