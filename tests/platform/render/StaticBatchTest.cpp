// Static batching: two rooms seen through a doorway, their still props merged per room and
// look. Batching changes how many draws the frame takes, never the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "tests/platform/render/RenderFixture.h"

using namespace fd;
using namespace fd::test;

namespace {

Renderer& RendererOf(RenderFixture& f) { return f.engine().Module<RenderModule>()->renderer(); }

int Differing(const Image2D& a, const Image2D& b) { return DifferingPixels(a, b); }

// A component that does not say it keeps still: its object may move (an item, a drawer).
class MayMove : public Component {};

}  // namespace

TEST(StaticBatching, MergesStillPropsIntoFewerDrawsWithTheSamePixels) {
  RenderFixture f(320, 180);
  f.LoadFile("BatchRoom.json");
  f.Step(2);
  Image2D batched = f.Frame();
  RenderStats on = LastFrameRenderStats();
  f.Keep(batched, "batchroom_on");

  RendererOf(f).SetStaticBatching(false);
  f.Step(1);
  Image2D plain = f.Frame();
  RenderStats off = LastFrameRenderStats();
  f.Keep(plain, "batchroom_off");

  EXPECT_GT(on.batchDraws, 0);
  EXPECT_EQ(off.batchDraws, 0);
  EXPECT_LT(on.drawCalls, off.drawCalls);
  EXPECT_EQ(on.visibleRenderers, off.visibleRenderers);
  EXPECT_EQ(Differing(batched, plain), 0);
}

// Whatever changes after the batches were made is drawn as it is now, not from its batch.
TEST(StaticBatching, ARendererThatChangesLeavesItsBatch) {
  struct Case {
    const char* name;
    const char* object;
    std::function<void(SceneObject&)> change;
    std::function<void(SceneObject&)> undo;  // interned materials outlive the scene
  };
  const Case cases[] = {
      {"switched off", "crateA1", [](SceneObject& o) { o.SetActive(false); }},
      {"renderer disabled", "crateA2", [](SceneObject& o) { o.GetComponent<MeshRenderer>()->SetEnabled(false); }},
      {"moved", "crateA2", [](SceneObject& o) { o.SetPosition(o.position() + Vec3{-0.8f, 0.5f, 0}); }},
      {"recoloured", "drumA4", [](SceneObject& o) { o.GetComponent<MeshRenderer>()->ownMaterial().SetColor({1, 1, 1}); }},
      {"its shared material edited", "crateB1",
       [](SceneObject& o) { o.GetComponent<MeshRenderer>()->sharedMaterial()->SetColor({0.1f, 0.9f, 0.9f}); },
       [](SceneObject& o) { o.GetComponent<MeshRenderer>()->sharedMaterial()->SetColor({0.95f, 0.85f, 0.3f}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFixture f(320, 180);
    Scene& scene = f.LoadFile("BatchRoom.json");
    f.Step(2);
    Image2D before = f.Frame();
    ASSERT_GT(LastFrameRenderStats().batchDraws, 0);
    SceneObject* o = scene.Find(c.object);
    ASSERT_NE(o, nullptr);
    c.change(*o);
    f.Step(1);
    Image2D after = f.Frame();
    EXPECT_GT(LastFrameRenderStats().batchDraws, 0) << "the rest stays batched";
    EXPECT_GT(Differing(before, after), 20) << "the change shows";

    RendererOf(f).SetStaticBatching(false);
    f.Step(1);
    EXPECT_EQ(Differing(after, f.Frame()), 0);
    if (c.undo) c.undo(*o);
  }
}

// Props that may move join the batches while they rest as planned, and leave at their first move.
TEST(StaticBatching, PropsThatMayMoveJoinWhileTheyRest) {
  RenderFixture f(320, 180);
  Scene& scene = f.LoadFile("BatchRoom.json");
  for (const char* name : {"crateA1", "crateA2", "drumA4", "crateB1", "crateB2"}) {
    SceneObject* o = scene.Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->AddComponent<MayMove>();
  }
  RendererOf(f).SetRestingBatching(false);
  f.Step(2);
  Image2D still = f.Frame();
  RenderStats off = LastFrameRenderStats();

  RendererOf(f).SetRestingBatching(true);
  f.Step(1);
  Image2D resting = f.Frame();
  RenderStats on = LastFrameRenderStats();
  f.Keep(resting, "batchroom_resting");
  EXPECT_LT(on.drawCalls, off.drawCalls);
  EXPECT_GT(on.batchDraws, off.batchDraws);
  EXPECT_EQ(on.visibleRenderers, off.visibleRenderers);
  EXPECT_EQ(Differing(resting, still), 0);

  SceneObject* crate = scene.Find("crateA2");
  crate->SetPosition(crate->position() + Vec3{-0.8f, 0.5f, 0});
  f.Step(1);
  Image2D moved = f.Frame();
  EXPECT_GT(Differing(resting, moved), 20) << "the move shows";
  RendererOf(f).SetStaticBatching(false);
  f.Step(1);
  EXPECT_EQ(Differing(moved, f.Frame()), 0);
}
