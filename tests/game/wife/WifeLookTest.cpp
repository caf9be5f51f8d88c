// The Wife's body through the real renderer: in a dim corridor she reads as a tall, thin dark
// figure with a pale face, standing, mid-stride and striking. FIVEDAYS_RENDER_SHOTS=DIR keeps
// the frames.
#include <gtest/gtest.h>

#include "names/Names.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Scene.h"
#include "platform/nav/Nav.h"
#include "platform/render/Light.h"
#include "platform/physics/Physics.h"
#include "tests/platform/render/RenderFixture.h"
#include "player/RegisterPlayer.h"
#include "wife/RegisterWife.h"
#include "wife/WifeIA.h"

namespace {

using fd::test::PixelAt;
using fd::test::RenderFixture;

constexpr int kW = 480, kH = 360;

// A corridor 2.4 wide and 2.8 high, lit by one weak bulb behind the camera and one beyond her.
const char* kCorridor = R"({
 "name": "Corridor",
 "settings": {"render": {"ambientLight": [0.05, 0.05, 0.06]}},
 "objects": [
  {"name": "Floor", "position": [0, -0.05, 3], "scale": [2.4, 0.1, 12], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "texture": "wood", "color": [0.55, 0.42, 0.3], "floats": {"_UVScale": 0.5}}]},
  {"name": "Ceiling", "position": [0, 2.85, 3], "scale": [2.4, 0.1, 12], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "texture": "plaster", "color": [0.4, 0.39, 0.37]}]},
  {"name": "WallL", "position": [-1.25, 1.4, 3], "scale": [0.1, 2.8, 12], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "texture": "wallpaper", "color": [0.6, 0.55, 0.45], "floats": {"_UVScale": 0.6}}]},
  {"name": "WallR", "position": [1.25, 1.4, 3], "scale": [0.1, 2.8, 12], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "texture": "wallpaper", "color": [0.6, 0.55, 0.45], "floats": {"_UVScale": 0.6}}]},
  {"name": "WallEnd", "position": [0, 1.4, 8.5], "scale": [2.4, 2.8, 0.1], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "texture": "wallpaper", "color": [0.6, 0.55, 0.45], "floats": {"_UVScale": 0.6}}]},
  {"name": "BulbNear", "position": [0, 2.6, 1.5], "components": [{"type": "Light", "color": [1, 0.82, 0.6], "intensity": 1.6, "range": 7, "lightType": "Point"}]},
  {"name": "BulbFar", "position": [0, 2.6, 6.5], "components": [{"type": "Light", "color": [1, 0.8, 0.55], "intensity": 1.2, "range": 6, "lightType": "Point"}]},
  {"id": "wife", "prefab": "prefabs/Wife.json", "position": [0, 0, 4.5], "rotation": [0, 180, 0]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, 0], "components": [{"type": "Camera", "fieldOfView": 60}]}
 ]
})";

struct WifeLook : ::testing::Test {
  RenderFixture f{kW, kH};
  fd::AnimationController* anim = nullptr;

  void SetUp() override {
    fd::names::RegisterLayers();
    fd::TypeRegistry& r = fd::Types();
    fd::RegisterPhysicsComponents(r);
    fd::RegisterNavComponents(r);
    fd::RegisterAnimComponents(r);
    fd::RegisterAudioComponents(r);
    RegisterPlayerComponents(r);
    RegisterWifeComponents(r);
    fd::InstallAnimation(f.engine());
    f.Load(kCorridor);
    ASSERT_TRUE(f.hasWindow());
    f.Step();
    // Posed by hand: her own steering stays out of it.
    f.scene().FindObjectOfType<WifeIA>()->SetEnabled(false);
    anim = f.scene().FindObjectOfType<fd::AnimationController>();
  }

  // Rows whose middle column band holds dark figure pixels, top and bottom.
  static std::pair<int, int> FigureRows(const fd::Image2D& img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      int dark = 0;
      for (int x = img.width / 2 - 30; x < img.width / 2 + 30; ++x)
        if (PixelAt(img, x, y).luma() < 14) ++dark;
      if (dark >= 3) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return {top, bottom};
  }
};

TEST_F(WifeLook, ReadsAsATallDarkFigureWithAPaleFace) {
  f.Step(10);
  fd::Image2D still = f.Frame();
  f.Keep(still, "wife_corridor");
  // 2 units tall at 4.5 ahead with a 60 degree view: about 0.39 of the frame's height.
  auto [top, bottom] = FigureRows(still);
  ASSERT_GE(top, 0) << "no dark figure in the middle of the frame";
  float tall = static_cast<float>(bottom - top) / static_cast<float>(kH);
  EXPECT_GT(tall, 0.3f);
  EXPECT_LT(tall, 0.5f);
  // Her face: the brightest pixels of the figure's upper sixth.
  int head = top + (bottom - top) / 6, pale = 0;
  for (int y = top; y < head; ++y)
    for (int x = kW / 2 - 20; x < kW / 2 + 20; ++x)
      if (PixelAt(still, x, y).luma() > 60) ++pale;
  EXPECT_GT(pale, 20) << "a pale face under the dark hair";

  anim->SetBool("Move", true);
  f.Step(20);
  fd::Image2D stride = f.Frame();
  f.Keep(stride, "wife_walk");
  anim->SetBool("Move", false);
  anim->SetLayerWeight(1, 1);
  anim->SetTrigger("Bate");
  f.Step(18);
  fd::Image2D strike = f.Frame();
  f.Keep(strike, "wife_strike");
  // Her right arm (on the left of the frame, since she faces the camera) rises past her head.
  int changed = 0;
  for (int y = top - 40; y < top + 10; ++y)
    for (int x = kW / 2 - 60; x < kW / 2 - 10; ++x)
      if (std::abs(PixelAt(strike, x, y).luma() - PixelAt(still, x, y).luma()) > 15) ++changed;
  EXPECT_GT(changed, 30) << "the raised arm";

  // Face to face, as the player sees her at a catch.
  f.scene().FindWithTag("MainCamera")->SetPosition({0, 1.7f, 3.1f});
  f.Step(30);
  f.Keep(f.Frame(), "wife_close");

  // Walking, seen from her side at 1 m, from 3 m and from 8 m, under the warm bulbs and again under
  // a cold moonlit blue: the frames kept show the dress swinging with each leg (look at them with
  // FIVEDAYS_RENDER_SHOTS set).
  anim->SetLayerWeight(1, 0);
  anim->SetBool("Move", true);
  fd::SceneObject* camera = f.scene().FindWithTag("MainCamera");
  const std::pair<const char*, fd::Vec3> views[] = {
      {"wife_side_1m", {1.0f, 1.1f, 4.5f}}, {"wife_3m", {0.9f, 1.3f, 1.65f}}, {"wife_8m", {0.3f, 1.6f, -3.5f}}};
  const std::pair<const char*, fd::Rgba> lights[] = {{"warm", {1.0f, 0.82f, 0.6f, 1}}, {"cold", {0.55f, 0.68f, 1.0f, 1}}};
  for (const auto& [tone, colour] : lights) {
    for (const char* bulb : {"BulbNear", "BulbFar"}) f.scene().Find(bulb)->GetComponent<fd::Light>()->color = colour;
    for (const auto& [name, at] : views) {
      camera->SetPosition(at);
      camera->SetRotation(fd::Quat::LookRotation(fd::Vec3{0, 1.0f, 4.5f} - camera->position()));
      for (int i = 0; i < 60; ++i) {
        f.Step(2);
        if (i % 10 == 0) f.Keep(f.Frame(), std::string(name) + "_" + tone + "_" + std::to_string(i));
      }
    }
  }
}

}  // namespace

namespace {

// Her footfalls are her own recipes: longer and lower than the player's, with a drag.
TEST(WifeSteps, RecipesLoadAndOutlastThePlayersStep) {
  const float players = fd::SoundClip("sounds/footstep_wood_1.json").length();
  for (const char* name : {"sounds/wife/step_1.json", "sounds/wife/step_2.json"}) {
    SCOPED_TRACE(name);
    auto data = fd::SoundClip(name).data();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->length(), players + 0.15f);
    int peak = 0;
    for (std::int16_t s : data->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 12000) << "audible";
  }
}

}  // namespace
