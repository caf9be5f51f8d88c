/*
 * Puts two components of one type in competition for a static field and checks who holds it under
 * each claim rule. TestWorld builds a scene from a callback, the components claim in Awake, and
 * the tests then compare the field with the component found on each object. The fields are static
 * and outlive a test, so a later scene has to be able to claim them again.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

// Each rule instantiates its own class with its own static field, so all three can sit on one
// object without competing.
template <SingletonRule R>
class Single : public Component {
 public:
  static inline Handle<Single> instance;
  bool took = false;
  void Awake() override { took = ClaimInstance(instance, *this, R); }
};

using KeepFirst = Single<SingletonRule::KeepFirst>;
using TakeIfFree = Single<SingletonRule::TakeIfFree>;
using AlwaysTake = Single<SingletonRule::AlwaysTake>;

}  // namespace

TEST(Singleton, TheThreeRulesDecideWhoHoldsTheField) {
  test::TestWorld world;
  Scene& s = world.Build([](Scene& scene) {
    for (int i = 0; i < 2; ++i) {
      SceneObject* o = scene.CreateObject("o" + std::to_string(i));
      o->AddComponent<KeepFirst>();
      o->AddComponent<TakeIfFree>();
      o->AddComponent<AlwaysTake>();
    }
  });
  SceneObject* first = s.Find("o0");
  SceneObject* second = s.Find("o1");
  EXPECT_EQ(KeepFirst::instance.Get(), first->GetComponent<KeepFirst>());
  EXPECT_EQ(TakeIfFree::instance.Get(), first->GetComponent<TakeIfFree>());
  EXPECT_EQ(AlwaysTake::instance.Get(), second->GetComponent<AlwaysTake>());
  // The self-destruction is checked only after a step.
  world.Step();
  EXPECT_EQ(second->GetComponent<KeepFirst>(), nullptr) << "the newcomer destroyed itself";
  EXPECT_NE(second->GetComponent<TakeIfFree>(), nullptr) << "it stays, without the field";
}

TEST(Singleton, ANewSceneFillsTheFieldsAgain) {
  test::TestWorld world;
  world.Build([](Scene& scene) { scene.CreateObject("a")->AddComponent<KeepFirst>(); });
  KeepFirst* old = KeepFirst::instance.Get();
  ASSERT_NE(old, nullptr);
  Scene& s2 = world.Build([](Scene& scene) { scene.CreateObject("b")->AddComponent<KeepFirst>(); });
  EXPECT_EQ(KeepFirst::instance.Get(), s2.Find("b")->GetComponent<KeepFirst>())
      << "a component destroyed with its scene is no live holder";
}
