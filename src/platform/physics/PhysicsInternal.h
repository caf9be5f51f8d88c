#pragma once
// Bullet-side state of a PhysicsWorld. Only the physics folder's own sources include this.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace fd {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool Finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

// Which pairs of kinds Bullet pairs up at all: static geometry never pays for triggers, and
// nothing moved by code collides with other things moved by code.
enum BodyKind : int { kStatic = 0, kKinematic = 1, kDynamic = 2, kTrigger = 3 };
constexpr bool kKindsPair[4][4] = {
    //          S      K      D      T
    /* S */ {false, false, true, false},
    /* K */ {false, false, true, true},
    /* D */ {true, true, true, true},
    /* T */ {false, true, true, false},
};

struct PhysicsEntry;

/// One Bullet collision object; its user pointer points here.
struct BulletObj {
  PhysicsEntry* entry = nullptr;
  BodyKind kind = kStatic;
  std::vector<Collider*> colliders;  // by compound child index; one for a single shape
  Vec3 offset;                       // shape centre in object space, scaled (not for dynamic bodies)
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  std::unique_ptr<btCollisionObject> object;
  btRigidBody* body() const { return btRigidBody::upcast(object.get()); }
  Collider* ColliderAt(int part) const {
    if (colliders.size() == 1) return colliders[0];
    return part >= 0 && part < static_cast<int>(colliders.size()) ? colliders[static_cast<std::size_t>(part)]
                                                                 : colliders.front();
  }
};

/// Everything physics keeps for one scene object.
struct PhysicsEntry {
  SceneObject* object = nullptr;
  std::size_t listIndex = 0;
  std::vector<Collider*> colliders;  // registered: enabled and active
  Rigidbody* rigidbody = nullptr;
  std::vector<std::unique_ptr<BulletObj>> objs;
  BulletObj* dynamic = nullptr;
  std::uint64_t seenVersion = 0;
  std::uint32_t seenLayerVersion = 0;
  int layer = 0;
  bool dirty = false;
  bool moved = false;  // static colliders that code moved follow their object from then on
  bool kinematicSolid = false;
  bool builtKinematicRb = false;  // the Rigidbody's isKinematic when the Bullet objects were made
  Vec3 scaleBuilt{1, 1, 1};
  // What was last handed to Bullet, to notice changes of the public settings.
  float mass = 0, drag = 0, angularDrag = 0;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  btTransform lastGood = btTransform::getIdentity();
};

struct PhysicsPair {
  Handle<Collider> a, b;  // trigger pairs: a is the trigger
  std::uint32_t ida = 0, idb = 0;
  std::uint32_t stamp = 0;
  bool trigger = false;
};

struct MeshShapeCache {
  std::shared_ptr<const MeshData> mesh;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

class LayerPairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return kKindsPair[a->getUserIndex()][b->getUserIndex()];
  }
};

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, every one
  // touched when the pool is built (4 MB resident); a house has a few dozen moving pairs, and
  // Bullet allocates past a full pool, so small pools change nothing but memory.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  Scene& scene;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerPairFilter filter;
  std::array<std::uint32_t, 32> matrix{};
  Vec3 gravity{0, -9.81f, 0};

  std::unordered_map<const SceneObject*, std::unique_ptr<PhysicsEntry>> entries;
  std::vector<PhysicsEntry*> list;
  std::vector<PhysicsEntry*> dirty;
  std::unordered_map<const MeshData*, MeshShapeCache> meshes;
  std::unordered_map<std::uint64_t, PhysicsPair> pairs;
  std::uint32_t stamp = 0;
  std::uint32_t nextColliderId = 1;
  std::vector<btCollisionObject*> wokenTriggers;  // volumes moved this step; back to sleep after it
  int steps = 0;
  bool teardown = false;

  // Entries and Bullet objects (PhysicsWorld.cpp).
  PhysicsEntry& EntryFor(SceneObject& o);
  void DropEntryIfEmpty(PhysicsEntry& e);
  void MarkDirty(PhysicsEntry& e);
  void Sync();
  void Rebuild(PhysicsEntry& e);
  void Teardown(PhysicsEntry& e);
  void AddToWorld(BulletObj& b, int layer);
  void RemoveFromWorld(BulletObj& b);
  void FollowObject(PhysicsEntry& e);
  void ApplyBodySettings(PhysicsEntry& e, bool force);
  void ApplyPending(PhysicsEntry& e);
  void WriteBack();
  btTransform ObjectPose(const PhysicsEntry& e, const BulletObj& b) const;
  void RefreshLayerPairs(int layer);

  // Shapes (PhysicsShapes.cpp).
  std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, Vec3 scale, bool dynamic);
  btBvhTriangleMeshShape* MeshShape(const std::shared_ptr<const MeshData>& mesh);

  // Reports (PhysicsContacts.cpp).
  void CollectContacts();
  void EndPairsOf(Collider& c);
  static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
  }

  // Queries (PhysicsQueries.cpp).
  bool Raycast(Vec3 from, Vec3 to, std::uint32_t mask, bool hitTriggers, RaycastHit* hit);
};

/// The BulletObj behind a Bullet collision object.
inline BulletObj* ObjOf(const btCollisionObject* o) { return static_cast<BulletObj*>(o->getUserPointer()); }

}  // namespace fd
