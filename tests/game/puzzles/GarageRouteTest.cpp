// The garage route: fuse box, switch and rising door, jack and wheel, the car and its wheels.
#include "puzzles/GaragePuzzles.h"
#include "tests/game/puzzles/PuzzleWorld.h"

namespace {

using puzzle_test::PuzzleWorld;

// The fixture builds the whole route in one scene: fuse box, switch with door and motor, jack
// station, and a car with one wheel. Tests drive the pieces through Action() and read the result
// from the manager's count, the message line and the objects switched on or off. Part of the
// route's state is static (DoorGarageTurnOn::active, RotateWheel::canRotate) and outlives a scene,
// so SetUp resets it before building.
struct Garage : PuzzleWorld {
  PuzzleManager* manager = nullptr;
  PickupItem *fuse = nullptr, *jack = nullptr, *wheel = nullptr, *key = nullptr;
  ThreadGarage* fuseBox = nullptr;
  DoorGarageTurnOn* button = nullptr;
  CarJackScript* station = nullptr;
  DoorCar* car = nullptr;
  RotateWheel* carWheel = nullptr;
  fd::SceneObject *broken = nullptr, *fixed = nullptr, *door = nullptr, *outline = nullptr, *fittedWheel = nullptr,
                  *fittedJack = nullptr;
  fd::SoundSource* motor = nullptr;
  int ended = 0;

  void SetUp() override {
    ResetGarageRoute();
    Build([&](fd::Scene& s) {
      manager = s.CreateObject("CarPuzzle")->AddComponent<PuzzleManager>();
      // Two steps: the switch makes one and fitting the wheel makes the other, so the car waits
      // for both.
      manager->madePuzzle.assign(2, false);
      fuse = Item(s, "Fuse");
      jack = Item(s, "Jack");
      wheel = Item(s, "Wheel");
      key = Item(s, "CarKey");
      fd::SceneObject* box = fd::fixtures::Box(s, "FuseBox", {0, 1.5f, 2}, {0.4f, 0.5f, 0.2f});
      box->AddComponent<fd::SoundSource>()->clip = puzzle_test::Tone("test/fuse", 0.3);
      fuseBox = box->AddComponent<ThreadGarage>();
      fuseBox->pickupItem = fuse;
      fuseBox->message = "fuse missing";
      broken = s.CreateObject("Broken");
      fixed = s.CreateObject("Fixed");
      fixed->SetActive(false);
      fuseBox->objError = broken;
      fuseBox->objPuzzleFix = fixed;
      door = s.CreateObject("GarageDoor");
      motor = door->AddComponent<fd::SoundSource>();
      // At 30 s the clip outlasts the longest run below (10.5 s), so a silent motor means it was
      // stopped, not that its sound ran out.
      motor->clip = puzzle_test::Tone("test/motor", 30.0);
      button = fd::fixtures::Box(s, "Switch", {1, 1.5f, 2}, {0.1f, 0.2f, 0.05f})->AddComponent<DoorGarageTurnOn>();
      button->puzzleManager = manager;
      button->message = "no power";
      button->transDoorGarage = door;
      button->audioDoorGarage = motor;
      button->speedOpen = 0.5f;
      fd::SceneObject* carObject = fd::fixtures::Box(s, "Car", {4, 0.8f, 4}, {1.8f, 1.0f, 4.0f});
      fd::SceneObject* jackSpot = fd::fixtures::Box(s, "JackSpot", {3, 0.3f, 3}, {0.5f, 0.5f, 0.5f});
      station = jackSpot->AddComponent<CarJackScript>();
      jackSpot->AddComponent<fd::SoundSource>();
      station->puzzleManager = manager;
      station->pickupItemJack = jack;
      station->pickupItemWheel = wheel;
      station->messageMissingItens = "missing";
      station->messageJack = "jack first";
      station->messageWheel = "wheel now";
      outline = s.CreateObject("Outline");
      fittedWheel = s.CreateObject("FittedWheel");
      fittedWheel->SetActive(false);
      fittedJack = s.CreateObject("FittedJack");
      fittedJack->SetActive(false);
      station->wheelOutline = outline;
      station->WheelObj = fittedWheel;
      station->JackObl = fittedJack;
      station->clipPutJack = puzzle_test::Tone("test/jack", 0.3);
      station->clipPutWheel = puzzle_test::Tone("test/wheel", 0.3);
      car = carObject->AddComponent<DoorCar>();
      car->puzzleManager = manager;
      car->pickupItem = key;
      car->message = "not yet";
      car->eventEnd.AddListener([this] { ++ended; });
      fd::SceneObject* w = s.CreateObject("Wheel0");
      carWheel = w->AddComponent<RotateWheel>();
      carWheel->speedRotation = 90;
    });
  }
};

TEST_F(Garage, SwitchRefusesBeforeTheRepairThenRaisesTheDoorOnce) {
  button->Action();
  EXPECT_TRUE(Shows("no power"));
  EXPECT_EQ(manager->incrementPuzzle, 0);
  ClearMessage();
  fuseBox->Action();
  EXPECT_TRUE(Shows("fuse missing")) << "the fuse box wants its item";
  EXPECT_FALSE(DoorGarageTurnOn::active);
  Carry(fuse);
  // A handle turns false once its object is gone, whereas the raw fuseBox pointer would dangle
  // after the box is removed.
  fd::Handle<fd::SceneObject> boxObject = &fuseBox->gameObject();
  fuseBox->Action();
  EXPECT_TRUE(DoorGarageTurnOn::active);
  EXPECT_FALSE(broken->activeSelf());
  EXPECT_TRUE(fixed->activeSelf());
  EXPECT_TRUE(fuse->equiped) << "the fuse is not consumed";
  button->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_TRUE(motor->isPlaying());
  button->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1) << "a spent switch ignores further uses";
  // 5.943 units at 5.943 x 0.5 per second: a little over 2 s.
  RunFor(1.0f);
  // 5.943 x 0.5 is 2.97 units after one second; one frame adds 2.97 / 60, about 0.05, so the
  // tolerance is two frames.
  EXPECT_NEAR(door->position().y, 5.943f * 0.5f, 0.1f);
  EXPECT_TRUE(motor->isPlaying());
  RunFor(1.2f);
  EXPECT_GT(door->localPosition().y, DoorGarageTurnOn::kOpenHeight);
  // 2.2 s have passed and the rise takes about 2 s. The door stops at the first frame past the
  // open height, so it overshoots by no more than one frame's 0.05.
  EXPECT_LT(door->localPosition().y, DoorGarageTurnOn::kOpenHeight + 0.1f);
  EXPECT_FALSE(motor->isPlaying()) << "the motor stops as the door is up";
  float top = door->localPosition().y;
  RunFor(1.0f);
  EXPECT_EQ(door->localPosition().y, top);
  ASSERT_TRUE(boxObject) << "3.2 s after the repair the fuse box is still there";
  RunFor(0.9f);
  EXPECT_FALSE(boxObject) << "the fuse box goes 4 s after the repair";
}

TEST_F(Garage, SwitchWithNoSpeedCountsTheStepButTheDoorStaysAndItsMotorRuns) {
  button->speedOpen = 0;
  // Set directly, without the fuse box, so that only the switch is under test.
  DoorGarageTurnOn::active = true;
  button->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1);
  fd::Handle<DoorGarageTurnOn> sw = button;
  // This passes the 10 s after which the switch goes. At speed 0 the door does not reach the
  // height that stops the motor, and the 30 s clip is still running.
  RunFor(10.5f);
  EXPECT_EQ(door->position().y, 0.0f);
  EXPECT_TRUE(motor->isPlaying());
  EXPECT_FALSE(sw) << "the switch is gone 10 s later";
}

TEST_F(Garage, JackStationAnswersByWhatIsCarried) {
  station->Action();
  EXPECT_TRUE(Shows("missing")) << "empty hands, no jack";
  ClearMessage();
  Carry(wheel);
  station->Action();
  EXPECT_TRUE(Shows("jack first"));
  EXPECT_TRUE(wheel->equiped) << "the wheel stays in the hand";
  EXPECT_FALSE(fittedWheel->activeSelf());
  // Carry() leaves other items as they are, so without this drop the wheel and the jack would both
  // count as held.
  Drop(wheel);
  ClearMessage();
  Carry(jack);
  fd::Handle<fd::SceneObject> jackObject = &jack->gameObject();
  station->Action();
  EXPECT_TRUE(station->hasJack);
  EXPECT_TRUE(fittedJack->activeSelf());
  EXPECT_FALSE(message->enabled()) << "fitting the jack says nothing";
  EXPECT_FALSE(ray->hasItem);
  EXPECT_FALSE(jack->DropButtonObj->activeSelf());
  // The removal is looked for only after a frame has passed, hence the step between the use and
  // the check.
  Step();
  EXPECT_FALSE(jackObject);
  // With the jack in, empty hands are told about the wheel, and the count is still 0: the jack
  // alone is no step.
  station->Action();
  EXPECT_TRUE(Shows("wheel now"));
  EXPECT_EQ(manager->incrementPuzzle, 0);
  Carry(wheel);
  fd::Handle<fd::SceneObject> stationObject = &station->gameObject();
  fd::Handle<fd::SceneObject> wheelObject = &wheel->gameObject();
  station->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_TRUE(fittedWheel->activeSelf());
  EXPECT_FALSE(outline->activeSelf());
  EXPECT_FALSE(ray->hasItem);
  Step();
  EXPECT_FALSE(wheelObject);
  // The component goes first, which ends the interaction; its object follows within two more
  // seconds.
  ASSERT_TRUE(stationObject);
  EXPECT_EQ(stationObject->GetComponent<CarJackScript>(), nullptr);
  RunFor(2.0f);
  EXPECT_FALSE(stationObject);
}

TEST_F(Garage, CarStartsOnlyWithItsKeyAndTheWholePuzzleAndTheWheelsTurnFourSecondsLater) {
  Carry(key);
  car->Action();
  EXPECT_TRUE(Shows("not yet")) << "key carried, puzzle incomplete";
  // Two calls fill the two-entry list directly, in place of the switch and the wheel, so only the
  // key is missing next.
  manager->MakePuzzle();
  manager->MakePuzzle();
  Drop(key);
  ClearMessage();
  car->Action();
  EXPECT_TRUE(Shows("not yet")) << "puzzle made, no key";
  EXPECT_EQ(ended, 0);
  Carry(key);
  fd::Quat start = carWheel->gameObject().localRotation();
  car->Action();
  EXPECT_EQ(ended, 1);
  // 3.9 s here and 4.1 s below bracket the 4 s delay. The rotation is compared exactly, so even a
  // small early turn would fail.
  RunFor(3.9f);
  EXPECT_FALSE(RotateWheel::canRotate);
  EXPECT_EQ(carWheel->gameObject().localRotation(), start);
  RunFor(0.2f);
  EXPECT_TRUE(RotateWheel::canRotate);
  RunFor(0.5f);
  EXPECT_GT(std::abs(carWheel->gameObject().localEulerAngles().x - start.EulerAngles().x), 20.0f);
  car->Action();
  EXPECT_EQ(ended, 2) << "every start fires the end again";
}

TEST_F(Garage, WheelAxisOutsideTheListNeverTurns) {
  fd::SceneObject* w = world.scene().CreateObject("Odd");
  auto* odd = w->AddComponent<RotateWheel>();
  odd->speedRotation = 90;
  // 7 matches none of the listed axes, so vectorAxis stays zero and the rotation stays identity
  // even with turning allowed.
  odd->axis = static_cast<RotateWheel::Axis>(7);
  RotateWheel::canRotate = true;
  Step(10);
  EXPECT_EQ(odd->vectorAxis, fd::Vec3::Zero());
  EXPECT_EQ(w->localRotation(), fd::Quat::Identity());
  // canRotate is static, so the true set above is cleared again for whatever runs next.
  ResetGarageRoute();
}

}  // namespace
