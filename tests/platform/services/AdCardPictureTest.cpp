// Each card as the player sees it: drawn through a real window and renderer over a scene,
// covering all of it. FIVEDAYS_RENDER_SHOTS=<dir> keeps the pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "platform/services/LocalAdService.h"
#include "tests/platform/render/RenderFixture.h"

namespace fd {
namespace {

using test::CountNear;
using test::PixelAt;

TEST(AdCardPicture, EveryCardCoversTheSceneWithItsPictureTitleAndCloseControl) {
  test::RenderFixture f(640, 360);
  ASSERT_TRUE(f.hasWindow());
  double now = 0;
  VirtualDevices& input = f.engine().AddModule(std::make_unique<InputDevices>(false))->virtualDevices();
  LocalAdService::Options o;
  o.presentation = LocalAdService::Presentation::Cards;
  o.realClock = [&] { return now; };
  auto* ads = f.engine().AddModule(std::make_unique<LocalAdService>(f.engine(), std::move(o)));
  // A pure green scene: any green left on screen is game showing through the card.
  f.Build([](Scene& s) { s.CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1}; });
  ads->Initialise("0a1b2c3d4", std::nullopt);
  auto ad = ads->CreateInterstitial("fivedaystest0001");
  f.Step();
  ASSERT_EQ(CountNear(f.Frame(), 0, 0, 640, 360, 0, 255, 0, 8), 640 * 360);

  for (const char* name : {"lit-window", "corridor", "tally"}) {
    SCOPED_TRACE(name);
    ad->Load();
    // The picture is painted on a worker; frames go on meanwhile, as the game's would.
    for (int i = 0; i < 1000000 && !ad->IsReady(); ++i) f.Step();
    ASSERT_TRUE(ad->IsReady());
    ad->Show("Test");
    f.Step();
    ASSERT_TRUE(ads->showing());
    EXPECT_EQ(ads->shownCard()->name, name);
    Image2D early = f.Frame();
    f.Keep(early, std::string("ad-card-") + name + "-early");
    EXPECT_EQ(CountNear(early, 0, 0, 640, 360, 0, 255, 0, 40), 0) << "the game shows through";
    // The title, bottom left, is light text on the dark fade.
    int light = 0;
    for (int y = 200; y < 290; ++y)
      for (int x = 40; x < 400; ++x) light += PixelAt(early, x, y).luma() > 170 ? 1 : 0;
    EXPECT_GT(light, 300);

    now += LocalAdService::kCloseAfterSeconds;
    f.Step();
    Image2D late = f.Frame();
    f.Keep(late, std::string("ad-card-") + name);
    // The close cross: light pixels inside the top-right control once it can be closed.
    int cross = 0, before = 0;
    for (int y = 10; y < 35; ++y)
      for (int x = 605; x < 630; ++x) {
        cross += PixelAt(late, x, y).luma() > 170 ? 1 : 0;
        before += PixelAt(early, x, y).luma() > 170 ? 1 : 0;
      }
    EXPECT_GT(cross, 20);
    EXPECT_LT(before, cross);
    // Closing hands the screen back to the game.
    input.PressKey(Key::Escape);
    f.Step();
    input.ReleaseAll();
    EXPECT_FALSE(ads->showing());
    f.Step();
    EXPECT_EQ(CountNear(f.Frame(), 0, 0, 640, 360, 0, 255, 0, 8), 640 * 360);
  }
}

}  // namespace
}  // namespace fd
