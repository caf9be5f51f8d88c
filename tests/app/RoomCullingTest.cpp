// Room culling in the real house: from random poses, with the doors randomly shut or ajar, no
// renderer that a ray from the camera reaches is culled, nor the static batch that draws it. Rays are traced through the drawn
// triangles themselves (front faces only, as the rasteriser culls back faces), so a wall hides
// what is behind it and a gap around a door does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "names/Names.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/StaticBatches.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

struct Tri {
  Vec3 a, b, c;
};

// World triangles of every drawn renderer, facing their vertex normals.
struct Traced {
  MeshRenderer* renderer;
  Bounds box;
  std::vector<Tri> tris;
  bool opaque;
};

std::vector<Traced> Trace(RenderWorld& world) {
  std::vector<Traced> out;
  for (MeshRenderer* r : world.renderers()) {
    const MeshData* m = r->mesh();
    if (!m || !r->isActiveAndEnabled()) continue;
    const Mat4& model = r->gameObject().localToWorld();
    Mat4 inv = model.Inverse();
    Traced t{r, r->bounds(), {}, r->drawnMaterial().color.a >= 0.999f};
    for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      Tri tri{model.TransformPoint(m->positions[m->indices[i]]), model.TransformPoint(m->positions[m->indices[i + 1]]),
              model.TransformPoint(m->positions[m->indices[i + 2]])};
      // Wind each triangle so its geometric normal agrees with the mesh's normals.
      Vec3 n{};
      for (int k = 0; k < 3; ++k) {
        Vec3 v = m->normals.size() > m->indices[i + k] ? m->normals[m->indices[i + k]] : Vec3::Up();
        n += Vec3{inv.At(0, 0) * v.x + inv.At(1, 0) * v.y + inv.At(2, 0) * v.z,
                  inv.At(0, 1) * v.x + inv.At(1, 1) * v.y + inv.At(2, 1) * v.z,
                  inv.At(0, 2) * v.x + inv.At(1, 2) * v.y + inv.At(2, 2) * v.z};
      }
      if (Dot(Cross(tri.b - tri.a, tri.c - tri.a), n) < 0) std::swap(tri.b, tri.c);
      t.tris.push_back(tri);
    }
    out.push_back(std::move(t));
  }
  return out;
}

bool RayHitsBox(Vec3 o, Vec3 d, const Bounds& b, float maxT) {
  float t0 = 0, t1 = maxT;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  const float mn[3] = {b.min.x, b.min.y, b.min.z}, mx[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ds[i]) < 1e-9f) {
      if (os[i] < mn[i] || os[i] > mx[i]) return false;
      continue;
    }
    float a = (mn[i] - os[i]) / ds[i], c = (mx[i] - os[i]) / ds[i];
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  return true;
}

// Front-face hit distance (Moller-Trumbore), or a negative number.
float RayHitsTri(Vec3 o, Vec3 d, const Tri& t) {
  Vec3 e1 = t.b - t.a, e2 = t.c - t.a;
  if (Dot(Cross(e1, e2), d) >= 0) return -1;  // seen from behind: culled
  Vec3 p = Cross(d, e2);
  float det = Dot(e1, p);
  if (std::fabs(det) < 1e-12f) return -1;
  float inv = 1.0f / det;
  Vec3 s = o - t.a;
  float u = Dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  Vec3 q = Cross(s, e1);
  float v = Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return Dot(e2, q) * inv;
}

// A point of clip space back in the world, with the perspective divide.
Vec3 Unproject(const Mat4& inv, Vec3 ndc) {
  float v[4];
  for (int r = 0; r < 4; ++r) v[r] = inv.At(r, 0) * ndc.x + inv.At(r, 1) * ndc.y + inv.At(r, 2) * ndc.z + inv.At(r, 3);
  return Vec3{v[0], v[1], v[2]} / v[3];
}

class RoomCulling : public testing::Test {
 protected:
  void SetUp() override {
    world = test::MakeGameWorld();
    std::string error;
    ASSERT_NE(test::LoadHouseAndWake(*world, &error), nullptr) << error;
    render = world->scene().System<RenderWorld>();
    ASSERT_NE(render, nullptr);
    camera = render->mainCamera();
    ASSERT_NE(camera, nullptr);
    // The Wife would wander into the poses; she is a renderer like any other, so keep her.
  }
  std::unique_ptr<test::TestWorld> world;
  RenderWorld* render = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RoomCulling, NoRendererARayFromTheCameraReachesIsCulled) {
  const nlohmann::json& plan = world->scene().settings()["render"];
  ASSERT_TRUE(plan.contains("rooms") && plan.contains("portals"));
  std::vector<SceneObject*> doors;
  std::vector<Quat> shut;
  // Each doorway's door once, however many objects the house holds.
  for (const auto& p : plan["portals"]) {
    if (!p.contains("door")) continue;
    SceneObject* door = nullptr;
    world->scene().ForEachObject([&](SceneObject& o) {
      if (!door && o.fileId() == p["door"].get<std::string>()) door = &o;
    });
    ASSERT_NE(door, nullptr) << p["door"];
    if (std::find(doors.begin(), doors.end(), door) != doors.end()) continue;
    doors.push_back(door);
    shut.push_back(door->localRotation());
  }
  ASSERT_EQ(doors.size(), 6u);
  // The batches the renderer would make (with its light list limits, resting props and looks
  // merged too), planned with the doors shut; every batch keeps to the rooms of its members.
  StaticBatches batches;
  batches.Build(*render, 4, 2, {}, true, true);
  std::uint64_t roomsBatched = 0;
  for (const auto& b : batches.batches()) {
    roomsBatched |= b.rooms;
    for (const auto& m : b.members) EXPECT_EQ(render->rooms().RoomsOf(m.bounds), b.rooms) << m.renderer->gameObject().name;
  }
  EXPECT_GE(std::popcount(roomsBatched), 5) << "the furnished rooms' props are batched";
  int restingBatched = 0;
  for (MeshRenderer* r : render->renderers()) restingBatched += !StaticBatches::KeepsStill(*r) && batches.BatchOf(r) >= 0;
  EXPECT_GT(restingBatched, 10) << "items, drawers and puzzles at rest are batched too";
  for (SceneObject* door : doors)
    for (MeshRenderer* r : door->GetComponentsInChildren<MeshRenderer>()) EXPECT_LT(batches.BatchOf(r), 0) << "doors swing";

  std::mt19937 rng(15);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  int culledSomewhere = 0, rays = 0;
  for (int pose = 0; pose < 160; ++pose) {
    for (std::size_t i = 0; i < doors.size(); ++i) {
      float ajar = rng() % 2 ? 0.0f : uni(-100.0f, 100.0f);
      doors[i]->SetLocalRotation(shut[i] * Quat::Euler(0, ajar, 0));
    }
    const auto& room = plan["rooms"][rng() % plan["rooms"].size()];
    Vec3 at{uni(room["min"][0].get<float>() + 0.35f, room["max"][0].get<float>() - 0.35f), uni(0.3f, 2.4f),
            uni(room["min"][2].get<float>() + 0.35f, room["max"][2].get<float>() - 0.35f)};
    camera->gameObject().SetPositionAndRotation(at, Quat::Euler(uni(-60, 60), uni(-180, 180), 0));
    render->UpdateVisibility();
    ASSERT_EQ(render->viewCamera(), camera);
    culledSomewhere += render->visibleRenderers().size() < render->renderers().size() ? 1 : 0;

    batches.Refresh();  // as each frame does: a door that swung has left its batch
    const std::vector<char> batchSeen = batches.Seen(render->visibleRenderers());
    std::vector<Traced> scene = Trace(*render);
    Mat4 toWorld = render->viewProjection().Inverse();
    for (int k = 0; k < 300; ++k, ++rays) {
      Vec3 far = Unproject(toWorld, {uni(-1, 1), uni(-1, 1), 1.0f});
      Vec3 dir = (far - at).Normalized();
      // Everything up to the first opaque hit is reached.
      struct Hit {
        float t;
        const Traced* what;
      };
      std::vector<Hit> hits;
      for (const Traced& t : scene) {
        if (!RayHitsBox(at, dir, t.box, 100.0f)) continue;
        float best = -1;
        for (const Tri& tri : t.tris) {
          float d = RayHitsTri(at, dir, tri);
          if (d > camera->nearClipPlane && (best < 0 || d < best)) best = d;
        }
        if (best > 0) hits.push_back({best, &t});
      }
      std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
      for (const Hit& h : hits) {
        ASSERT_TRUE(h.what->renderer->isVisible())
            << "culled but reached: " << h.what->renderer->gameObject().name << " from (" << at.x << ", " << at.y
            << ", " << at.z << ") at " << h.t << " m, pose " << pose << " box " << h.what->box.min.x << ","
            << h.what->box.min.y << "," << h.what->box.min.z << " .. " << h.what->box.max.x << "," << h.what->box.max.y
            << "," << h.what->box.max.z << " frustum " << render->frustum().Intersects(h.what->box) << " rooms "
            << render->rooms().MaySee(h.what->box) << " dir " << dir.x << "," << dir.y << "," << dir.z;
        const int batch = batches.BatchOf(h.what->renderer);
        ASSERT_TRUE(batch < 0 || batchSeen[static_cast<std::size_t>(batch)])
            << "the batch of " << h.what->renderer->gameObject().name << " is culled but reached, pose " << pose;
        if (h.what->opaque) break;
      }
    }
  }
  EXPECT_GT(rays, 0);
  // And it does cull: most poses leave part of the house out.
  EXPECT_GT(culledSomewhere, 120);
}

TEST_F(RoomCulling, AShutDoorHidesTheRoomBehindItAndAnOpenOneShowsIt) {
  SceneObject* kitchen = world->scene().Find("FloorKitchen");
  ASSERT_NE(kitchen, nullptr);
  auto* floor = kitchen->GetComponent<MeshRenderer>();
  SceneObject* door = nullptr;
  world->scene().ForEachObject([&](SceneObject& o) {
    if (o.fileId() == "kitchenDoor") door = &o;
  });
  ASSERT_NE(door, nullptr);
  // In the corridor, facing the kitchen door.
  camera->gameObject().SetPositionAndRotation({14.0f, 1.6f, 9.4f}, Quat::Euler(20, 180, 0));
  render->UpdateVisibility();
  EXPECT_FALSE(floor->isVisible());
  door->SetLocalRotation(door->localRotation() * Quat::Euler(0, 60, 0));
  render->UpdateVisibility();
  EXPECT_TRUE(floor->isVisible());
  // Looking away from the open doorway hides the kitchen again.
  camera->gameObject().SetPositionAndRotation({14.0f, 1.6f, 9.4f}, Quat::Euler(0, 0, 0));
  render->UpdateVisibility();
  EXPECT_FALSE(floor->isVisible());
}

}  // namespace
