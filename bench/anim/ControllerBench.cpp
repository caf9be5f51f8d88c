// Evaluating one animation controller with 20 bones and two layers, mid cross-fade.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/SceneObject.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

// Builds a bone rig and a two-layer controller from JSON made in memory, then times Evaluate on
// it. Clip turns a bone count, a phase and a length into looping rotation and position curves, and
// the benchmark creates child objects whose names match the curve paths. The cross-fade is started
// once before the loop, so each timed pass is a single Evaluate of a sixtieth of a second.
Json Clip(int bones, float phase, float length) {
  Json curves = Json::array();
  for (int b = 0; b < bones; ++b) {
    std::string path = "Bone" + std::to_string(b);
    Json rot = Json::array(), pos = Json::array();
    for (int k = 0; k <= 4; ++k) {
      // Five keys at quarter steps, both ends included: a length of 2 gives times 0, 0.5, 1, 1.5
      // and 2.
      float t = length * static_cast<float>(k) / 4.0f;
      rot.push_back({t, {20.0f * std::sin(phase + k + b), 5.0f * k, 0.0f}});
      pos.push_back({t, {0.0f, 0.1f * b + 0.01f * k, 0.0f}});
    }
    curves.push_back({{"path", path}, {"property", "rotation"}, {"keys", rot}});
    curves.push_back({{"path", path}, {"property", "position"}, {"keys", pos}});
  }
  return {{"length", length}, {"loop", true}, {"curves", curves}};
}

void BM_Evaluate20Bones2Layers(benchmark::State& state) {
  constexpr int kBones = 20;
  Json doc = {{"parameters", Json::array({{{"name", "Move"}, {"type", "bool"}}})},
              {"layers", Json::array({
                   {{"name", "Base"}, {"ik", true}, {"default", "Idle"},
                    {"states", Json::array({{{"name", "Idle"}, {"clip", Clip(kBones, 0.0f, 2.0f)}},
                                            {{"name", "Walk"}, {"clip", Clip(kBones, 1.0f, 1.0f)}}})}},
                   {{"name", "Upper"}, {"weight", 0.5},
                    {"states", Json::array({{{"name", "Strike"}, {"clip", Clip(kBones, 2.0f, 0.7f)}}})}}})}};
  test::TestWorld world([](Engine& e) { InstallAnimation(e); });
  RegisterAnimComponents(Types());
  AnimationController* anim = nullptr;
  world.Build([&](Scene& s) {
    SceneObject* root = s.CreateObject("Rig");
    // The bones are direct children of the root because Clip writes one-part paths, Bone0 to
    // Bone19, with no parent in them.
    for (int b = 0; b < kBones; ++b) s.CreateObject("Bone" + std::to_string(b), root);
    anim = root->AddComponent<AnimationController>();
    anim->controller = ControllerRef::FromJson(doc, "bench");
  });
  anim->CrossFade("Walk", 1000.0f);  // stays mid-blend: both base states are sampled
  for (auto _ : state) {
    anim->Evaluate(1.0f / 60.0f);
  }
}
BENCHMARK(BM_Evaluate20Bones2Layers);

}  // namespace
}  // namespace fd
