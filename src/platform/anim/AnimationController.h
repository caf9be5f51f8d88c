#pragma once
// AnimationController: plays a controller asset on its object's descendants. Each frame the
// animation system evaluates it (parameters drive transitions, states play clips, layers blend,
// events call operations), then runs the inverse-kinematics pass for every layer that has it:
// components get OnAnimatorIK(layer) and may set a look-at and bone rotations.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/ControllerAsset.h"
#include "platform/anim/HumanBone.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class SceneObject;
struct FieldInfo;

class AnimationController : public Component {
 public:
  ControllerRef controller;
  /// Playback speed of every layer; transitions and events follow it.
  float speed = 1.0f;

  static void Describe(TypeBuilder<AnimationController>& t);
  /// The id by which CrossFade and Play name a state: a CRC-32 of its name.
  static int StringToHash(std::string_view name);

  // ---- Parameters: settable while disabled; unknown names are reported once ---------
  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name);
  int GetInteger(std::string_view name);
  float GetFloat(std::string_view name);

  // ---- Layers and states -------------------------------------------------------------
  int layerCount();
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer);
  /// Blends to the state over normalizedDuration of the current state's length.
  /// layer -1: the first layer that has the state.
  void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1, float normalizedTime = 0.0f);
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1);
  /// Jumps to the state at once.
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  /// The current (target, during a transition) state's hash.
  int currentStateHash(int layer = 0);
  /// Time in the current state as a fraction of its length (beyond 1 when it ran past).
  float currentNormalizedTime(int layer = 0);
  bool IsInTransition(int layer = 0);

  // ---- Inverse kinematics (from OnAnimatorIK) ----------------------------------------
  /// weight 0..1 of turning the head to the look-at position; clampWeight 0.5 allows 90 degrees.
  void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(Vec3 worldPosition);
  void SetBoneLocalRotation(HumanBone bone, Quat localRotation);
  /// The object mapped to a humanoid bone, or null.
  SceneObject* GetBoneTransform(HumanBone bone);

  /// One frame of dt game seconds: transitions, clips, layers, events, then the IK pass.
  void Evaluate(float dt);

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Binding {
    // Handles: a bone destroyed at run time reads empty instead of dangling.
    Handle<SceneObject> target;
    CurveProperty property = CurveProperty::Position;
    Handle<Component> component;
    const FieldInfo* field = nullptr;
    int width = 3;
    std::array<float, 4> rest{};
  };
  struct StateRun {
    int state = -1;
    float time = 0.0f;  // seconds into the state, growing past the clip's end
  };
  struct LayerRun {
    StateRun current, previous;
    bool transitioning = false, fromSnapshot = false;
    float progress = 0.0f, duration = 0.0f;
    float weight = 1.0f;
    std::vector<float> snapshot;  // the blended pose when a transition was interrupted
    std::vector<float> shown;     // the layer's pose last frame
  };

  bool Bind();
  int ParamIndex(std::string_view name, ParamType want);
  int FindState(int stateHash, int& layer) const;
  void StartTransition(int layer, int to, float normalizedDuration, bool fixed, float normalizedTime);
  void Advance(int layer, StateRun& run, float dt, bool fireEvents);
  void SamplePose(int layer, const StateRun& run, float* out, unsigned char* touched);
  void FireEvent(const AnimEvent& e);
  void WritePose();
  void ApplyIK();
  float StateLength(int layer, int state) const;

  std::shared_ptr<const ControllerAsset> bound_;
  std::vector<float> params_;
  std::vector<LayerRun> layers_;
  std::vector<Binding> bindings_;
  std::vector<std::vector<std::vector<int>>> curveBinding_;  // [layer][state][curve] -> binding
  std::vector<float> pose_, layerPose_, scratch_;
  std::vector<unsigned char> touched_, scratchTouched_;
  std::vector<const AnimEvent*> pendingEvents_;
  std::array<Handle<SceneObject>, static_cast<int>(HumanBone::Count)> bones_{};
  // IK requests of the current pass.
  float lookWeight_ = 0.0f, lookHeadWeight_ = 1.0f, lookClamp_ = 0.5f;
  Vec3 lookPosition_;
  std::array<bool, static_cast<int>(HumanBone::Count)> boneSet_{};
  std::array<Quat, static_cast<int>(HumanBone::Count)> boneRotation_{};
};

}  // namespace fd
