/*
 * Folds the clock, the scene's index and the chosen objects' fields into one 64-bit value, byte by
 * byte. The order of the Add calls is part of the result: adding, dropping or moving one changes
 * the hashes, so they no longer compare with those printed before. Floats count by their bits, so
 * even 0.0 and -0.0 differ.
 */
#include "app/StateHash.h"

#include <cstring>

#include "interaction/IItem.h"
#include "interaction/ObjectInteractive.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "player/PlayerController.h"
#include "run/GameController.h"
#include "wife/WifeIA.h"

namespace fd::app {
namespace {

struct Hasher {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Bytes(const void* p, std::size_t n) {
    auto* c = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 0x100000001b3ull;
  }
  // Takes the raw bytes, so v must have no padding or pointers; vectors, rotations and objects
  // have overloads that go field by field.
  template <class T>
  void Add(const T& v) { Bytes(&v, sizeof v); }
  void Add(Vec3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(Quat q) {
    Add(Vec3{q.x, q.y, q.z});
    Add(q.w);
  }
  void Object(const SceneObject& o) {
    Add(o.position());
    Add(o.rotation());
    Add(static_cast<std::uint8_t>(o.activeInHierarchy()));
  }
};

}  // namespace

std::uint64_t StateHash(const Scene* scene) {
  Hasher h;
  h.Add(GameClock().timeAsDouble());
  h.Add(GameClock().frameCount());
  // With no scene the hash covers the clock alone.
  if (!scene) return h.h;
  h.Add(scene->buildIndex());
  h.Add(static_cast<std::uint8_t>(PlayerController::isHidding));
  h.Add(static_cast<std::uint8_t>(PlayerController::canMove));
  if (auto* player = scene->FindObjectOfType<PlayerController>()) h.Object(player->gameObject());
  if (WifeIA* wife = WifeIA::instance.Get()) {
    h.Object(wife->gameObject());
    h.Add(wife->state);
    h.Add(static_cast<std::uint8_t>(wife->wasGot));
  }
  if (auto* run = scene->FindObjectOfType<GameController>()) h.Add(run->currentDay);
  // Items and doors, in hierarchy order, inactive ones too (a picked-up item is hidden).
  scene->ForEachObject([&](SceneObject& o) {
    for (const auto& c : o.components())
      if (dynamic_cast<const ObjectInteractive*>(c.get()) || dynamic_cast<const IItem*>(c.get())) {
        h.Object(o);
        // One match is enough: an object with several such components is hashed once.
        break;
      }
  });
  return h.h;
}

}  // namespace fd::app
